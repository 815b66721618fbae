// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/ua/UserAgent.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/MediaConfig.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/sip/Scramble.h"
#include "VuDOZAD/Stack/sip/StackLock.h"

#include "support/NetworkPorts.h"

#include <QStringList>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace stack;

namespace {

// Binds and advertises loopback only, so the raw peer socket in the OPTIONS test reaches the agent
// on 127.0.0.1. The transport accepts this scramble key but rejects "bad".
TransportConfig loopback() {
    TransportConfig config;
    config.boundAddr = "127.0.0.1";
    config.publicAddr = "127.0.0.1";
    config.scrambleKey = "t3stK3y!";
    return config;
}

// Reads each thread's name from /proc/self/task/<tid>/comm, one entry per thread of this process.
// The tests count entries equal to "pjsua" to see how many worker threads the agent is running.
QStringList threadNames() {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.append(QString::fromStdString(name));
    }
    return names;
}

// Starts a user agent with two workers, media and an open sound device, then ends the process
// without destroying it: 0 when that went well.
[[noreturn]] void exitWhileRunning() {
    UserAgent::create();
    UserAgent* ua = UserAgent::instance();
    UaConfig config;
    config.threadCnt = 2;
    MediaConfig media;
    media.soundDevice = "null";
    // freePort supplies an unused local UDP port so the media transport's bind does not collide
    // with another socket.
    const RtpTransportConfig rtp{freePort(QHostAddress::LocalHost, ::Transport::Udp), "127.0.0.1",
                                 "127.0.0.1"};
    // The calls run in the order the agent needs and stop at the first nonzero status. Two "pjsua"
    // threads must match threadCnt = 2.
    if (ua->init(config, media) != 0 || ua->createUdpTransport(loopback()) != 0 ||
        ua->createMediaTransports(rtp) != 0 || ua->start() != 0 ||
        ua->conference().openSound() != 0 || threadNames().count("pjsua") != 2)
        std::exit(1);
    // std::exit runs static destructors and exit handlers while the agent, its workers and the
    // open sound device are still alive. Exit code 0 is seen only if that teardown finishes
    // normally.
    std::exit(0);
}

// Destroys the agent when a test's scope ends, even after a failed ASSERT returns early, so the
// next test can call create() again. A second destroy() returns 0, as the last test checks.
struct UaGuard {
    ~UaGuard() { UserAgent::destroy(); }
};

} // namespace

TEST(UserAgent, StepsRunInStageOrderAndUnwindInDestroyOrder) {
    UaGuard guard;
    ASSERT_EQ(UserAgent::create(), Status::Success);
    EXPECT_EQ(UserAgent::create(), Status::InvalidOperation);
    UserAgent* ua = UserAgent::instance();
    QStringList log;
    // Each step's init callback checks that it runs holding StackLock and after the endpoint
    // exists. The name is a string literal, so capturing the pointer stays valid.
    const auto step = [&](const char* name, int init, int destroy) {
        return UserAgent::Step{
            name, init,
            [&log, name](UserAgent& agent) {
                log.append(QString("init ") + name);
                EXPECT_TRUE(StackLock::isHeldByCurrentThread());
                EXPECT_NE(&agent.endpoint(), nullptr);
                return 0;
            },
            destroy, [&log, name](UserAgent&) { log.append(QString("destroy ") + name); }};
    };
    // Steps are added as media, calls, accounts but run by stage. The expected log shows
    // InitApplication, then InitCalls, then InitMedia.
    ASSERT_EQ(ua->addStep(step("media", UserAgent::InitMedia, UserAgent::DestroyMedia)), 0);
    ASSERT_EQ(ua->addStep(step("calls", UserAgent::InitCalls, UserAgent::DestroyCalls)), 0);
    ASSERT_EQ(ua->addStep(step("accounts", UserAgent::InitApplication, UserAgent::DestroyAccounts)),
              0);
    // InitWorkers is not accepted as a step's init stage.
    EXPECT_EQ(ua->addStep(step("late", UserAgent::InitWorkers, UserAgent::DestroyMedia)),
              Status::InvalidArgument);

    UaConfig config;
    config.maxCalls = 4;
    ASSERT_EQ(ua->init(config), 0);
    // Asked for 4 calls, init stores 1.
    EXPECT_EQ(ua->config().maxCalls, 1);
    // Steps can only be added between create() and init().
    EXPECT_EQ(ua->addStep(step("after", UserAgent::InitMedia, UserAgent::DestroyMedia)),
              Status::InvalidOperation);
    EXPECT_EQ(log, (QStringList{"init accounts", "init calls", "init media"}));
    EXPECT_EQ(ua->endpoint().capabilities().headerValue(Capabilities::Allow),
              "INVITE, ACK, BYE, CANCEL, UPDATE, OPTIONS");
    // The default config starts exactly one worker thread.
    EXPECT_EQ(threadNames().count("pjsua"), 1);

    log.clear();
    // destroy() runs the destroy callbacks by destroy stage (calls, media, accounts), clears the
    // instance and stops every worker.
    ASSERT_EQ(UserAgent::destroy(), 0);
    EXPECT_EQ(log, (QStringList{"destroy calls", "destroy media", "destroy accounts"}));
    EXPECT_EQ(UserAgent::instance(), nullptr);
    EXPECT_EQ(threadNames().count("pjsua"), 0);
}

TEST(UserAgent, FailingInitDestroysWhatWasBuilt) {
    UaGuard guard;
    ASSERT_EQ(UserAgent::create(), 0);
    bool mediaDestroyed = false;
    // Media's init stage comes after calls', so when calls fails, media's init never runs.
    UserAgent::instance()->addStep({"media", UserAgent::InitMedia, [](UserAgent&) { return 0; },
                                    UserAgent::DestroyMedia,
                                    [&](UserAgent&) { mediaDestroyed = true; }});
    UserAgent::instance()->addStep({"calls",
                                    UserAgent::InitCalls,
                                    [](UserAgent&) { return Status::NoMemory; },
                                    UserAgent::DestroyCalls,
                                    {}});
    // init returns the failing step's own status and tears the agent down.
    EXPECT_EQ(UserAgent::instance()->init(UaConfig{}), Status::NoMemory);
    EXPECT_EQ(UserAgent::instance(), nullptr);
    EXPECT_FALSE(mediaDestroyed) << "media comes after calls and was never built";
}

// A process may end with the user agent still running: its workers and the sound device's
// clock stop on the way out.
TEST(UserAgent, ProcessExitsNormallyWithoutDestroy) {
    // The threadsafe style re-runs the test binary in the child instead of forking this process,
    // so the child starts without threads from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileRunning(), ::testing::ExitedWithCode(0), "");
}

TEST(UserAgent, DestroyThenCreateAgainAnswersOptionsEachTime) {
    UaGuard guard;
    // Two rounds show that a destroyed agent can be created, initialised and started again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UserAgent::create(), 0);
        UserAgent* ua = UserAgent::instance();
        ASSERT_EQ(ua->init(UaConfig{}), 0);
        // A rejected key creates no transport, so the next one still gets id 0.
        EXPECT_EQ(ua->createUdpTransport(TransportConfig{0, "127.0.0.1", "127.0.0.1", "bad"}),
                  Status::InvalidArgument);
        int id = -1;
        ASSERT_EQ(ua->createUdpTransport(loopback(), &id), 0);
        EXPECT_EQ(id, 0);
        // Only one UDP transport is allowed.
        EXPECT_EQ(ua->createUdpTransport(loopback()), Status::TooMany);
        ASSERT_EQ(ua->start(), 0);
        HostPort local;
        {
            // Endpoint state is read under StackLock, the same lock init steps run under.
            StackLock lock;
            local = ua->endpoint().transport()->localAddress();
        }

        // A raw peer sends a scrambled OPTIONS; the worker thread answers it.
        const int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in peerAddress{};
        peerAddress.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &peerAddress.sin_addr);
        // A zeroed sin_port lets the kernel pick the peer's port.
        bind(peer, reinterpret_cast<sockaddr*>(&peerAddress), sizeof peerAddress);
        timeval timeout{5, 0};
        // recv gives up after 5 seconds instead of blocking forever when no reply comes.
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // The branch carries the round number, so each round starts a new transaction. rport asks
        // for the reply at the peer's source port rather than the 9 in Via.
        QByteArray options = "OPTIONS sip:" + local.toString() +
                             " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:9;rport;branch=z9hG4bKo" +
                             QByteArray::number(round) +
                             "\r\nFrom: <sip:p@127.0.0.1>;tag=1\r\nTo: <sip:" + local.toString() +
                             ">\r\nCall-ID: o\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n";
        // Traffic is scrambled both ways: the request is scrambled in place before sending, and
        // the reply is turned back into text with the same call.
        rc4_crypt2(options.data(), int(options.size()));
        sockaddr_in target{};
        local.toSockAddr(target);
        sendto(peer, options.constData(), size_t(options.size()), 0,
               reinterpret_cast<sockaddr*>(&target), sizeof target);
        char buffer[4000];
        const ssize_t size = recv(peer, buffer, sizeof buffer, 0);
        close(peer);
        ASSERT_GT(size, 0);
        rc4_crypt2(buffer, int(size));
        EXPECT_TRUE(QByteArray(buffer, int(size)).startsWith("SIP/2.0 200 OK\r\n"));

        ASSERT_EQ(UserAgent::destroy(), 0);
        // destroy() with no agent returns 0.
        EXPECT_EQ(UserAgent::destroy(), 0);
    }
}
