// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/ReachabilityMonitor.h"

#include "Platform/Foundation/Shared.h"
#include "support/FakeNetworkStatus.h"
#include "support/NotificationSpy.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using platform::ReachabilityMonitor;

// One report as the callbacks and the notification saw it.
struct Report {
    // The state a callback reported: true from reachableBlock, false from unreachableBlock.
    bool reachable;
    // The thread the callback ran on, used to tell pool workers from the main thread.
    QThread* thread;
};

// A monitor over a fake network state, with everything it reports collected.
class ReachabilityMonitorTest : public ::testing::Test {
protected:
    // Each block records its outcome rather than checking it, so a test can later inspect the
    // order and threads.
    void watch(ReachabilityMonitor& monitor) {
        monitor.reachableBlock = [this](ReachabilityMonitor*) { record(true); };
        monitor.unreachableBlock = [this](ReachabilityMonitor*) { record(false); };
    }
    void record(bool reachable) {
        // Callbacks arrive on pool worker threads while the test reads on the main thread, so
        // every access to callbacks_ takes the mutex.
        const QMutexLocker lock(&mutex_);
        callbacks_.append({reachable, QThread::currentThread()});
    }
    QList<Report> callbacks() {
        const QMutexLocker lock(&mutex_);
        return callbacks_;
    }
    // The notification is delivered on the main thread and the callback on a worker, in either
    // order. Both counts must reach `count`, with a 5000 ms limit on the callbacks.
    bool waitForReports(int count) {
        return notifications_.waitForCount(count) &&
               QTest::qWaitFor([&] { return callbacks().size() >= count; }, 5000);
    }
    QObject* notifiedObject(int index) const {
        return notifications_.at(index).notification.object.value<QObject*>();
    }

    // The network starts offline. installed_ is declared after network_, so it is built after it
    // and destroyed before it.
    FakeNetworkStatus network_{false};
    platform::ScopedShared<platform::NetworkStatus> installed_{network_};
    NotificationSpy notifications_{QString::fromLatin1(platform::kReachabilityChangedNotification)};
    QMutex mutex_;
    QList<Report> callbacks_;
};

TEST_F(ReachabilityMonitorTest, FirstReportIsQueuedThenFollowsTheNetwork) {
    ReachabilityMonitor monitor(QStringLiteral("sip.example.test"));
    watch(monitor);
    EXPECT_FALSE(monitor.isReachable());
    ASSERT_TRUE(monitor.startNotifier());
    EXPECT_EQ(notifications_.count(), 0); // queued, not delivered inside startNotifier

    ASSERT_TRUE(waitForReports(1));
    EXPECT_FALSE(monitor.isReachable());
    EXPECT_FALSE(callbacks().at(0).reachable);
    EXPECT_NE(callbacks().at(0).thread, QThread::currentThread()); // a pool worker
    EXPECT_EQ(notifiedObject(0), &monitor);
    EXPECT_EQ(notifications_.at(0).thread, QThread::currentThread()); // the main thread

    network_.setOnline(true);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(monitor.isReachable());
    EXPECT_TRUE(callbacks().at(1).reachable);
    EXPECT_EQ(notifiedObject(1), &monitor);

    // After stopNotifier, network changes produce neither callbacks nor notifications.
    monitor.stopNotifier();
    network_.setOnline(false);
    QTest::qWait(50);
    EXPECT_EQ(callbacks().size(), 2);
    EXPECT_EQ(notifications_.count(), 2);
    EXPECT_TRUE(monitor.isReachable()); // the last report stands
}

TEST_F(ReachabilityMonitorTest, LoopbackHostIsReachableWithoutANetwork) {
    ReachabilityMonitor monitor(QStringLiteral("127.0.0.1"));
    watch(monitor);
    monitor.startNotifier();
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(monitor.isReachable());
    EXPECT_TRUE(callbacks().at(0).reachable);

    network_.setOnline(true); // nothing changes for this host, so nothing is reported
    network_.setOnline(false);
    QTest::qWait(50);
    EXPECT_EQ(notifications_.count(), 1);
}

// The first report is queued by startNotifier, and stopping before it runs discards it.
// isReachable then keeps its initial false even for a loopback host.
TEST_F(ReachabilityMonitorTest, StoppingBeforeTheFirstReportDropsIt) {
    ReachabilityMonitor monitor(QStringLiteral("127.0.0.1"));
    watch(monitor);
    monitor.startNotifier();
    monitor.stopNotifier();
    QTest::qWait(50);
    EXPECT_EQ(notifications_.count(), 0);
    EXPECT_TRUE(callbacks().isEmpty());
    EXPECT_FALSE(monitor.isReachable());
}

} // namespace
