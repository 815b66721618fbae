// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/support/SipServerControl.h"

#include "support/ControlLine.h"

// Uses the control line's default timeout, so a silent server gives an "ok": false object instead
// of blocking.
QJsonObject SipServerControl::send(const QJsonObject& command) const {
    return sendControlLine(quint16(port_), command);
}

// An empty object when no calls were seen or the status request failed, since a failed reply has
// no "calls".
QJsonObject SipServerControl::lastCall() const {
    const QJsonArray all = calls();
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}
