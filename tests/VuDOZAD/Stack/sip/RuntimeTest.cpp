// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Deferrable.h"
#include "VuDOZAD/Stack/sip/Scramble.h"
#include "VuDOZAD/Stack/sip/SockBind.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/sip/UdpTransport.h"

#include "support/ErrorRecorder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace stack;

TEST(StackRuntime, StatusesAreDistinctAndNeverSipCodes) {
    const int all[] = {Status::Success,           Status::NoErrno,
                       Status::InvalidArgument,   Status::Bug,
                       Status::InvalidOperation,  Status::TooMany,
                       Status::NoMemory,          Status::NotFound,
                       Status::SessionTerminated, Status::FailedCredential,
                       Status::AuthStaleCount,    Status::NoCredential,
                       Status::InvalidUri,        Status::UriTooLong,
                       Status::MessageTooLong,    Status::InvalidMessage,
                       Status::NoTransport,       Status::fromErrno(EADDRINUSE),
                       Status::fromErrno(EACCES)};
    std::set<int> seen;
    for (const int status : all) {
        EXPECT_TRUE(seen.insert(status).second) << status;
        EXPECT_FALSE(status >= 100 && status <= 699) << status;
    }
    EXPECT_EQ(Status::fromErrno(0), Status::NoErrno);
    EXPECT_STREQ(Status::text(Status::fromErrno(EADDRINUSE)), strerror(EADDRINUSE));
}

TEST(StackRuntime, LockIsRecursiveAndExclusive) {
    EXPECT_FALSE(StackLock::isHeldByCurrentThread());
    bool otherGotIt = false;
    {
        StackLock outer;
        StackLock inner; // a callback re-entering the API on the same thread
        EXPECT_TRUE(StackLock::isHeldByCurrentThread());
        std::thread other([&] { otherGotIt = !StackLock::isHeldByCurrentThread(); });
        other.join();
    }
    EXPECT_TRUE(otherGotIt) << "the flag is per thread";
    std::thread waiter([] { StackLock lock; });
    waiter.join();
    EXPECT_FALSE(StackLock::isHeldByCurrentThread());
}

namespace {

struct Tracked : Deferrable {
    explicit Tracked(bool& freed) : freed_(freed) {}
    ~Tracked() override { freed_ = true; }
    bool& freed_;
};

} // namespace

TEST(StackRuntime, DestroyInsideHandlerIsDeferred) {
    bool freed = false;
    auto* object = new Tracked(freed);
    {
        Deferrable::HandlerScope outer(*object);
        {
            Deferrable::HandlerScope nested(*object);
            Deferrable::destroy(object); // the handler destroys its own object
            EXPECT_FALSE(freed);
            EXPECT_TRUE(object->isDestroyPending());
        }
        EXPECT_FALSE(freed) << "still inside the outer handler";
    }
    EXPECT_TRUE(freed);

    bool freedNow = false;
    Deferrable::destroy(new Tracked(freedNow));
    EXPECT_TRUE(freedNow);
    Deferrable::destroy(nullptr);
}

TEST(StackRuntime, ErrorReporterGoesToTheInstalledSink) {
    ErrorRecorder recorder;
    reportError("VoIPCore", "Invalid URL", Status::InvalidUri);
    ASSERT_EQ(recorder.entries().size(), 1);
    EXPECT_EQ(recorder.entries()[0].sender, "VoIPCore");
    EXPECT_EQ(recorder.entries()[0].title, "Invalid URL");
    EXPECT_EQ(recorder.entries()[0].status, Status::InvalidUri);
}

TEST(StackRuntime, HostNamesGoThroughTheSystemResolver) {
    const struct {
        QByteArray host;
        quint16 port;
        int status;
        HostPort expected;
    } cases[] = {
        {"localhost", 0, Status::Success, {"127.0.0.1", 5060}},
        {"localhost", 7060, Status::Success, {"127.0.0.1", 7060}},
        {"127.0.0.5", 0, Status::Success, {"127.0.0.5", 5060}},
        {"", 6061, Status::InvalidArgument, {}},
        {"no-such-host.invalid", 6061, Status::NotFound, {}},
    };
    for (const auto& c : cases) {
        HostPort resolved;
        EXPECT_EQ(resolveHostPort(c.host, c.port, resolved), c.status) << c.host.constData();
        if (c.status == Status::Success) {
            EXPECT_EQ(resolved, c.expected) << c.host.constData();
        }
    }
}

TEST(StackRuntime, SockBind2) {
    const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    EXPECT_EQ(pj_sock_bind_2(sock, nullptr, 5000), Status::InvalidArgument);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(pj_sock_bind_2(sock, &address, 0), Status::Success);
    EXPECT_EQ(address.sin_port, 0);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &length);

    const int second = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const quint16 taken = ntohs(bound.sin_port);
    EXPECT_EQ(pj_sock_bind_2(second, &address, taken), Status::fromErrno(EADDRINUSE));
    EXPECT_EQ(address.sin_port, htons(taken)) << "the port is written in network order";
    EXPECT_EQ(pj_sock_bind_2(-1, &address, 0), Status::fromErrno(EBADF));
    close(second);
    close(sock);
}

namespace {

// Holds a UDP port on 127.0.0.1 (0: any free one).
struct HeldPort {
    explicit HeldPort(quint16 wanted) {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(wanted);
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~HeldPort() { close(fd); }
    int fd = -1;
    bool ok = false;
    quint16 port = 0;
};

TransportConfig loopbackConfig(quint16 port) {
    TransportConfig config;
    config.port = port;
    config.boundAddr = "127.0.0.1";
    config.publicAddr = "127.0.0.1";
    config.scrambleKey = "t3stK3y!";
    return config;
}

} // namespace

TEST(UdpTransportBind, SkipsOccupiedPortsTwoApart) {
    // Find a base whose next ports are free, then occupy base and base + 2.
    for (int attempt = 0; attempt < 20; ++attempt) {
        HeldPort first(0);
        if (first.port > 65000)
            continue;
        HeldPort second(quint16(first.port + 2));
        if (!second.ok)
            continue;
        std::unique_ptr<UdpTransport> transport;
        ASSERT_EQ(UdpTransport::create(loopbackConfig(first.port), transport), Status::Success);
        EXPECT_EQ(transport->boundAddress().port, first.port + 4);
        EXPECT_EQ(transport->localAddress(), (HostPort{"127.0.0.1", quint16(first.port + 4)}));
        return;
    }
    FAIL() << "no free port pair found";
}

TEST(UdpTransportBind, PortWrapsAsSixteenBitValue) {
    HeldPort top(65533);
    HeldPort last(65535);
    if (!top.ok || !last.ok)
        GTEST_SKIP() << "65533/65535 are in use on this machine";
    HeldPort wrapped(1); // taken (or privileged): the try after the wrap fails as well
    std::unique_ptr<UdpTransport> transport;
    ASSERT_EQ(UdpTransport::create(loopbackConfig(65533), transport), Status::Success);
    EXPECT_EQ(transport->boundAddress().port, 3) << "65533, 65535, then 1 and 3 after the wrap";
}

TEST(UdpTransportBind, PortZeroAndFailures) {
    ErrorRecorder recorder;
    std::unique_ptr<UdpTransport> transport;
    ASSERT_EQ(UdpTransport::create(loopbackConfig(0), transport), Status::Success);
    EXPECT_NE(transport->localAddress().port, 0) << "the port the system chose is published";

    TransportConfig badKey = loopbackConfig(0);
    badKey.scrambleKey = "short";
    EXPECT_EQ(UdpTransport::create(badKey, transport), Status::InvalidArgument);
    EXPECT_FALSE(transport);
    ASSERT_EQ(recorder.entries().size(), 1);
    EXPECT_EQ(recorder.entries()[0].title, "Invalid SIP scrambling key");

    TransportConfig foreign = loopbackConfig(0);
    foreign.boundAddr = "192.0.2.1"; // not ours: every one of the 100 binds fails
    EXPECT_EQ(UdpTransport::create(foreign, transport), Status::fromErrno(EADDRNOTAVAIL));
    EXPECT_FALSE(transport);
    clearScrambleKey();
}
