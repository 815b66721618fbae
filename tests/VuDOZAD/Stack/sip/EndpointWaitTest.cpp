// SPDX-License-Identifier: GPL-3.0-or-later
// The endpoint's wait on a worker thread: with nothing to do the worker sleeps without a time
// limit, and whatever another thread gives it (a timer, a transport and its datagram) ends the
// sleep at once.
#include "VuDOZAD/Stack/sip/Endpoint.h"
#include "VuDOZAD/Stack/sip/StackLock.h"

#include "support/PollSleep.h"
#include "support/WaitUntil.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace stack;

namespace {

// Loops handleEvents(kWaitForever) on its own thread, as the user agent's worker does.
class Worker {
public:
    explicit Worker(Endpoint& endpoint) : endpoint_(endpoint) {
        thread_ = std::thread([this] {
            tid_ = gettid();
            while (!stop_)
                endpoint_.handleEvents(Endpoint::kWaitForever);
        });
    }
    ~Worker() {
        stop_ = true;
        endpoint_.wake();
        thread_.join();
    }
    bool waitUntilAsleep() {
        while (tid_ == 0)
            std::this_thread::yield();
        return waitUntilAsleepInPoll(tid_);
    }

private:
    Endpoint& endpoint_;
    std::atomic<pid_t> tid_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// A datagram transport over one end of a socket pair; counts what it reads. Worker thread.
class PairTransport : public Transport {
public:
    PairTransport() { socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_); }
    ~PairTransport() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    HostPort localAddress() const override { return {"127.0.0.1", 5060}; }
    int pollFd() const override { return fds_[0]; }
    int readPending() override {
        char buffer[kMaxDatagram];
        int count = 0;
        while (recv(fds_[0], buffer, sizeof buffer, 0) >= 0)
            ++count;
        read += count;
        return count;
    }
    // The peer's end: what is written here arrives at the endpoint.
    int peerFd() const { return fds_[1]; }
    std::atomic<int> read = 0;

protected:
    int sendDatagram(const char*, int, const HostPort&) override { return 0; }

private:
    int fds_[2] = {-1, -1};
};

// Far beyond any prompt wake-up even on a loaded machine, far below "never".
constexpr int kPromptMs = 3000;

} // namespace

TEST(EndpointWait, ATimerScheduledFromAnotherThreadFiresOnTime) {
    SteadyClock clock;
    Endpoint endpoint(clock);
    Worker worker(endpoint);
    ASSERT_TRUE(worker.waitUntilAsleep());

    std::atomic<qint64> firedAt = 0;
    qint64 scheduledAt = 0;
    {
        StackLock lock;
        scheduledAt = clock.nowMs();
        endpoint.timers().schedule(50, [&] { firedAt = clock.nowMs(); });
    }
    ASSERT_TRUE(waitUntil([&] { return firedAt != 0; }, kPromptMs, 1))
        << "the sleeping worker missed the new timer";
    EXPECT_GE(firedAt - scheduledAt, 50);
}

TEST(EndpointWait, ADatagramOnATransportSetWhileAsleepIsReadAtOnce) {
    SteadyClock clock;
    Endpoint endpoint(clock);
    Worker worker(endpoint);
    ASSERT_TRUE(worker.waitUntilAsleep()) << "no transport, no timer: it sleeps";

    auto owned = std::make_unique<PairTransport>();
    PairTransport* transport = owned.get();
    {
        StackLock lock;
        endpoint.setTransport(std::move(owned));
    }
    ASSERT_EQ(send(transport->peerFd(), "OPTIONS", 7, 0), 7);
    EXPECT_TRUE(waitUntil([&] { return transport->read == 1; }, kPromptMs, 1));
}

TEST(EndpointWait, ATimerScheduledByTheWorkItselfDoesNotEndTheNextWaitEarly) {
    SteadyClock clock;
    Endpoint endpoint(clock);
    {
        StackLock lock;
        endpoint.timers().schedule(0, [&] { endpoint.timers().schedule(60000, [] {}); });
    }
    EXPECT_EQ(endpoint.handleEvents(Endpoint::kWaitForever), 1);
    // Nobody waited while the later timer was scheduled: the next wait runs its full length.
    constexpr int kWaitMs = 50;
    const qint64 start = clock.nowMs();
    EXPECT_EQ(endpoint.handleEvents(kWaitMs), 0);
    EXPECT_GE(clock.nowMs() - start, kWaitMs) << "a needless wake-up ended the wait";
}
