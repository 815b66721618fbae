// SPDX-License-Identifier: GPL-3.0-or-later
// The XMPP thread's loop: it sleeps while the library has nothing open, wakes for posted and due
// delayed tasks, and keeps turning the library while a connection is open.
#include "VuDOZAD/XMPPCoreQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A flag set on the XMPP thread that the test thread waits for.
class Signal {
public:
    void set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        cv_.notify_all();
    }
    bool waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [this] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};

} // namespace

TEST(XMPPCoreQueueTest, SleepsUntilADelayedTaskIsDueWhenNothingIsOpen) {
    XMPPCoreQueue queue;
    std::atomic<int> turns = 0;
    Signal ran;
    ASSERT_TRUE(queue.postAndWait([&] {
        queue.setPoll([&](int, int) {
            ++turns;
            return false;
        });
        queue.postDelayed(300, [&] { ran.set(); });
    }));
    ASSERT_TRUE(ran.waitFor(5s));
    // A loop that turned every 10 ms would count about thirty here.
    EXPECT_LE(turns.load(), 3);
    queue.stop();
}

TEST(XMPPCoreQueueTest, WakesForATaskPostedWhileAsleep) {
    XMPPCoreQueue queue;
    ASSERT_TRUE(queue.postAndWait([&] { queue.setPoll([](int, int) { return false; }); }));
    Signal ran;
    queue.post([&] { ran.set(); });
    EXPECT_TRUE(ran.waitFor(5s));
    queue.stop();
}

TEST(XMPPCoreQueueTest, KeepsTurningWhileSomethingIsOpen) {
    XMPPCoreQueue queue;
    std::atomic<int> turns = 0;
    Signal enough;
    queue.post([&] {
        queue.setPoll([&](int, int) {
            if (++turns == 20)
                enough.set();
            std::this_thread::sleep_for(1ms); // stands in for the library's short wait
            return true;
        });
    });
    EXPECT_TRUE(enough.waitFor(10s));
    queue.stop();
}
