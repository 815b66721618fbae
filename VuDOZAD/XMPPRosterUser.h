// SPDX-License-Identifier: GPL-3.0-or-later
// One entry of a roster, read from its <item/> element: a plain value, any thread.
#pragma once

#include <QString>

typedef struct _xmpp_stanza_t xmpp_stanza_t;

class XMPPRosterUser {
public:
    XMPPRosterUser(QString jid, QString phone, QString subscription);
    // The item's "jid", "phone" and "subscription" attributes (absent ones read as null).
    static XMPPRosterUser fromItem(xmpp_stanza_t* item);

    QString pNumber() const { return phone_; }
    QString user() const;    // the node of the JID
    QString xmppURI() const; // the bare JID
    QString subStatus() const { return subscription_; }
    bool isBothStatus() const { return subscription_ == QLatin1String("both"); }

private:
    QString jid_;
    QString phone_;
    QString subscription_;
};
