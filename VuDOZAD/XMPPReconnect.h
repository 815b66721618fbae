// SPDX-License-Identifier: GPL-3.0-or-later
// Reconnects a stream that dropped without being asked to: the first try after a delay, then
// one every interval, until authenticated or disarmed. XMPP thread only.
#pragma once

#include <QtGlobal>
#include <functional>

class XMPPCoreQueue;

class XMPPReconnect {
public:
    XMPPReconnect(XMPPCoreQueue& queue, double delaySeconds, double intervalSeconds,
                  std::function<void()> reconnect);
    ~XMPPReconnect();
    XMPPReconnect(const XMPPReconnect&) = delete;
    XMPPReconnect& operator=(const XMPPReconnect&) = delete;

    void arm();
    void disarm(); // also cancels a scheduled try
    bool isArmed() const { return armed_; }
    void onAuthenticated(); // the next drop waits the first delay again
    void onDropped();       // schedules the next try when armed

private:
    void cancel();

    XMPPCoreQueue& queue_;
    const int delayMs_;
    const int intervalMs_;
    std::function<void()> reconnect_;
    bool armed_ = false;
    int tries_ = 0;
    quint64 scheduled_ = 0; // the queue's id of the pending try, 0 for none
};
