// SPDX-License-Identifier: GPL-3.0-or-later
// The headers libosip2 keeps in structures of their own, in the order our printer writes
// them, each with its accessors. Internal to the message layer; any thread.
#pragma once

#include <osipparser2/osip_message.h>

#include <QByteArray>
#include <QList>

namespace stack::osipheaders {

struct Entry {
    const char* lowerName;
    const char* printName;
    osip_list_t* (*list)(osip_message_t*); // for headers that may repeat, else null
    void** (*single)(osip_message_t*);     // for headers that occur once, else null
    int (*toStr)(const void* header, char** out);
    void (*freeHeader)(void* header);
    int (*set)(osip_message_t*, const char* value); // parses and appends one value
    bool joined; // printed as one comma-separated line (Allow, Accept)
};

// Every structured header except Content-Length, which the printer writes from the body.
const QList<Entry>& entries();
// Null for headers libosip2 keeps in its generic list.
const Entry* find(const QByteArray& name);
// The printed values of one structured header.
QList<QByteArray> values(osip_message_t* msg, const Entry& entry);
void remove(osip_message_t* msg, const Entry& entry);

} // namespace stack::osipheaders
