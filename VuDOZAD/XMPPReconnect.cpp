// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPReconnect.h"

#include "VuDOZAD/XMPPCoreQueue.h"
#include "VuDOZAD/XMPPLog.h"

// Seconds become whole milliseconds, truncated: 1.5 gives 1500.
XMPPReconnect::XMPPReconnect(XMPPCoreQueue& queue, double delaySeconds, double intervalSeconds,
                             std::function<void()> reconnect)
    : queue_(queue), delayMs_(int(delaySeconds * 1000)), intervalMs_(int(intervalSeconds * 1000)),
      reconnect_(std::move(reconnect)) {}

XMPPReconnect::~XMPPReconnect() {
    cancel();
}

// Arming starts the count again and drops any pending try.
void XMPPReconnect::arm() {
    armed_ = true;
    tries_ = 0;
    cancel();
}

void XMPPReconnect::disarm() {
    armed_ = false;
    cancel();
}

void XMPPReconnect::onAuthenticated() {
    tries_ = 0;
    cancel();
}

void XMPPReconnect::onDropped() {
    // Only one try is pending at a time; further drops wait for it.
    if (!armed_ || scheduled_)
        return;
    // E.g. a delay of 2 s and interval of 30 s give 2000 ms after the first drop, then 30000 ms
    // for each later one until authenticated.
    const int waitMs = tries_ == 0 ? delayMs_ : intervalMs_;
    if (tries_ == 0)
        qCInfo(lcXmpp) << "connection lost; reconnecting in" << waitMs << "ms";
    ++tries_;
    scheduled_ = queue_.postDelayed(waitMs, [this] {
        // Cleared before reconnecting so a drop reported during reconnect_ can schedule the next
        // try.
        scheduled_ = 0;
        if (armed_)
            reconnect_();
    });
}

void XMPPReconnect::cancel() {
    // Zero means nothing pending; the queue issues ids from 1.
    if (scheduled_)
        queue_.cancel(scheduled_);
    scheduled_ = 0;
}
