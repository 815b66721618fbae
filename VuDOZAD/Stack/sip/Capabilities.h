// SPDX-License-Identifier: GPL-3.0-or-later
// What the endpoint advertises in Allow, Accept and Supported. Modules add their values when
// they load (the invite layer INVITE, ACK, BYE, CANCEL, UPDATE, "application/sdp" and "timer";
// the OPTIONS responder OPTIONS). Stack lock held.
#pragma once

#include <QByteArray>
#include <QList>

namespace stack {

class SipMessage;

class Capabilities {
public:
    enum Kind { Allow, Accept, Supported };

    // Appends the values not present yet, in order.
    void add(Kind kind, const QList<QByteArray>& values);
    const QList<QByteArray>& values(Kind kind) const { return sets_[kind]; }
    // "INVITE, ACK, ..." for the header line; empty when the set is.
    QByteArray headerValue(Kind kind) const { return sets_[kind].join(", "); }
    // Adds the header line for `kind` to `message` when the set is not empty.
    void addHeaderTo(SipMessage& message, Kind kind) const;
    void clear();

    static const char* headerName(Kind kind);

private:
    QList<QByteArray> sets_[3];
};

} // namespace stack
