// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/ReachabilityMonitor.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Reachability/NetworkStatus.h"
#include "Platform/Reachability/Reachability.h"

namespace platform {

ReachabilityMonitor::ReachabilityMonitor(const QString& host, QObject* parent)
    : QObject(parent), host_(host) {
    // A single worker thread runs the callbacks one after another, in the order report() queued
    // them.
    workers_.setMaxThreadCount(1); // keeps reports in order
}

ReachabilityMonitor::~ReachabilityMonitor() {
    stopNotifier();
    // stopNotifier has run first, so no new report can start; this wait covers callbacks already
    // queued that still capture this monitor.
    workers_.waitForDone();
}

bool ReachabilityMonitor::startNotifier() {
    if (started_)
        return true;
    started_ = true;
    // The queued first report compares itself against this value. A stop followed by a new start
    // changes it, so a stale queued report is dropped.
    const quint64 generation = ++generation_;
    statusConnection_ =
        connect(&NetworkStatus::shared(), &NetworkStatus::onlineChanged, this, [this] {
            // Reports only after the first report has run, and only when the result differs. For
            // example, a loopback host stays reachable when the network drops, so nothing is
            // reported.
            if (reported_ && hostReachableNow() != reachable_)
                report();
        });
    // Queued with this monitor as context, so the first report runs from the event loop after
    // startNotifier returns, and not at all if the monitor is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (started_ && generation == generation_)
                report();
        },
        Qt::QueuedConnection);
    return true;
}

void ReachabilityMonitor::stopNotifier() {
    if (!started_)
        return;
    started_ = false;
    ++generation_;
    // The status connection is cut, so no further changes lead to reports.
    disconnect(statusConnection_);
}

bool ReachabilityMonitor::isReachable() const {
    return reachable_;
}

bool ReachabilityMonitor::hostReachableNow() const {
    return isLoopbackHost(host_) || NetworkStatus::shared().isOnline();
}

void ReachabilityMonitor::report() {
    const bool reachable = hostReachableNow();
    reachable_ = reachable;
    reported_ = true;
    // An unset callback is skipped, but the notification is still posted for this report.
    if (Callback callback = reachable ? reachableBlock : unreachableBlock)
        workers_.start([this, callback = std::move(callback)] { callback(this); });
    NotificationCenter::shared().postNotificationOnMainThreadWithName(
        QString::fromLatin1(kReachabilityChangedNotification), QVariant::fromValue(this));
}

} // namespace platform
