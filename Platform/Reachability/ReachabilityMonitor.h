// SPDX-License-Identifier: GPL-3.0-or-later
// Watches whether one host is reachable. Reports go to the callbacks on a thread-pool worker
// and, every one including the first, as "kReachabilityChangedNotification" (object: this
// monitor) on the main thread. A loopback host always counts as reachable. Main thread.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

namespace platform {

class ReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(ReachabilityMonitor*)>;

    explicit ReachabilityMonitor(const QString& host, QObject* parent = nullptr);
    ~ReachabilityMonitor() override;

    Callback reachableBlock;
    Callback unreachableBlock;

    bool startNotifier(); // queues a first report
    void stopNotifier();
    bool isReachable() const; // false until the first report

    QString host() const { return host_; }

private:
    void report();
    QString host_;
    std::atomic<bool> reachable_{false};
    bool started_ = false;
};

} // namespace platform
