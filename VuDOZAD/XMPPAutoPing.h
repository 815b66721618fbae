// SPDX-License-Identifier: GPL-3.0-or-later
// Pings the IM server at an interval while the stream is authenticated, each ping with a
// deadline; results, errors and time-outs change nothing. XMPP thread only.
#pragma once

#include <QMap>
#include <QString>
#include <chrono>
#include <strophe.h>

class XMPPAutoPing {
public:
    XMPPAutoPing(QString target, double intervalSeconds, double timeoutSeconds);
    ~XMPPAutoPing();
    XMPPAutoPing(const XMPPAutoPing&) = delete;
    XMPPAutoPing& operator=(const XMPPAutoPing&) = delete;

    void start(xmpp_conn_t* conn); // on authentication, with the connection
    void stop();                   // on disconnect: the timer and every pending ping go
    // Milliseconds until the library's ping timer is due; -1 when stopped.
    int msUntilNextPing() const;

private:
    using Clock = std::chrono::steady_clock;
    static int onTimer(xmpp_conn_t* conn, void* userdata);
    static int onReply(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* userdata);
    void sendPing();
    void expirePings();

    xmpp_conn_t* conn_ = nullptr;
    const QString target_;
    const unsigned long intervalMs_;
    const std::chrono::milliseconds timeout_;
    bool running_ = false;
    Clock::time_point timerStamp_; // when the timer was added or last fired
    quint64 counter_ = 0;
    QMap<QString, Clock::time_point> pending_; // id -> deadline
};
