// SPDX-License-Identifier: GPL-3.0-or-later
// The SIP server stand-in's control channel: one JSON object per line over loopback TCP
// ("status", "set", "reject_register", "accept_register"). Blocking, bounded; main thread.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

class SipServerControl {
public:
    explicit SipServerControl(int port) : port_(port) {}

    // The reply to `command`; an object with "ok": false and "error" when none came.
    QJsonObject send(const QJsonObject& command) const;
    QJsonObject status() const { return send({{"cmd", "status"}}); }
    // The calls the server saw, oldest first.
    QJsonArray calls() const { return status().value("calls").toArray(); }
    QJsonObject lastCall() const;

private:
    int port_;
};
