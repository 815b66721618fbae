// SPDX-License-Identifier: GPL-3.0-or-later
// Watches whether one host is reachable. Reports go to the callbacks on a thread-pool worker
// and, every one including the first, as "kReachabilityChangedNotification" (object: this
// monitor) on the main thread. A loopback host always counts as reachable. Main thread.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace platform {

inline constexpr char kReachabilityChangedNotification[] = "kReachabilityChangedNotification";

class ReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(ReachabilityMonitor*)>;

    explicit ReachabilityMonitor(const QString& host, QObject* parent = nullptr);
    // Waits for callbacks still running: they must not wait for the main thread.
    ~ReachabilityMonitor() override;

    // Run on a worker, one report at a time, in report order. Set before startNotifier().
    Callback reachableBlock;
    Callback unreachableBlock;

    bool startNotifier(); // queues a first report; later reports follow NetworkStatus changes
    void stopNotifier();
    bool isReachable() const; // false until the first report

    QString host() const { return host_; }

private:
    bool hostReachableNow() const;
    void report();
    QString host_;
    std::atomic<bool> reachable_{false};
    bool started_ = false;
    bool reported_ = false;
    quint64 generation_ = 0; // drops a queued first report once stopped
    QMetaObject::Connection statusConnection_;
    QThreadPool workers_;
};

} // namespace platform
