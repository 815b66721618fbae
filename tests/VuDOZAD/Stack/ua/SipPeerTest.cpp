// SPDX-License-Identifier: GPL-3.0-or-later
// The stack against real peers on loopback: SIPp through the scrambling relay, and raw UDP
// sockets where the bytes on the wire matter.
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/AuthClient.h"
#include "VuDOZAD/Stack/sip/Scramble.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/sip/UdpTransport.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

#include "support/ScramblingRelay.h"
#include "support/SipTestNet.h"
#include "support/SipTestRequests.h"
#include "support/SippProcess.h"
#include "support/WaitUntil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <arpa/inet.h>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

using namespace stack;

namespace {

// The registrar scenarios get this same value as their "password" key, and AuthClient gets it as
// the secret for user 100, so both sides work from the same uppercase hex MD5 string.
const QByteArray kDigestPassword =
    QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex().toUpper();

// A running user agent on 127.0.0.1 with the test key, and the capabilities the invite
// layer adds when it loads.
class RunningAgent {
public:
    // Tests that need a timeout pass shortened timers; the others take a value-initialized
    // TransactionTimers.
    explicit RunningAgent(TransactionTimers timers = {}) {
        // The step is added after create() and before init(), so it is already in place when
        // init() runs; its callback returns 0, the value the other stack calls here report on
        // success.
        UserAgent::create();
        UserAgent* ua = UserAgent::instance();
        ua->addStep(
            {"invite capabilities",
             UserAgent::InitCalls,
             [](UserAgent& agent) {
                 // The invite layer's methods, SDP as the accepted body and the "timer" option go
                 // into the endpoint's own capability sets.
                 Capabilities& caps = agent.endpoint().capabilities();
                 caps.add(Capabilities::Allow, {"INVITE", "ACK", "BYE", "CANCEL", "UPDATE"});
                 caps.add(Capabilities::Accept, {"application/sdp"});
                 caps.add(Capabilities::Supported, {"timer"});
                 return 0;
             },
             UserAgent::DestroyCalls,
             {}});
        UaConfig config;
        config.timers = timers;
        // The && chain stops at the first failing call, so a failed init never reaches the
        // transport or start(), and ok stays false; every test checks ok before using the agent.
        ok = ua->init(config) == Status::Success &&
             ua->createUdpTransport(TransportConfig{
                 0, "127.0.0.1", "127.0.0.1", ScramblingRelay::testKey()}) == Status::Success &&
             ua->start() == Status::Success;
        // start() may already have set the stack's worker running, so the bound address is read
        // under the stack lock; when startup failed, local keeps its default value.
        StackLock lock;
        if (ok)
            local = ua->endpoint().transport()->localAddress();
    }
    // Construction and destruction both act on the single UserAgent instance, so only one
    // RunningAgent can exist at a time.
    ~RunningAgent() { UserAgent::destroy(); }
    Endpoint& endpoint() { return UserAgent::instance()->endpoint(); }

    bool ok = false;
    HostPort local;
};

// Final outcomes reported on the worker thread, awaited on the test thread.
class Outcome {
public:
    // A value of 0 counts as "nothing yet", so set(0) wakes no waiter and is indistinguishable
    // from a timeout.
    void set(int value) {
        std::lock_guard<std::mutex> guard(mutex_);
        value_ = value;
        changed_.notify_all();
    }
    // The predicate covers both a set() that happens before wait() starts and spurious wakeups.
    // The result is value_ as it stands when the predicate holds or the timeout ends, so 0 means
    // no outcome arrived within timeoutMs.
    int wait(int timeoutMs = 15000) {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return value_; });
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
};

// Contact names user 100 at the agent's bound address, and Expires asks for 20 seconds.
std::unique_ptr<SipMessage> registerTo(const QString& registrar, const HostPort& local) {
    auto request = makeTestRequest("REGISTER", "sip:" + registrar.toLatin1());
    request->addHeader("Contact", "<sip:100@" + local.toString() + ">");
    request->addHeader("Expires", "20");
    request->addHeader("QUser-Agent", "100*Dialer*test");
    return request;
}

// Sends a REGISTER and answers challenges with its AuthClient until a final answer; the
// outcome is the final status code, or the AuthClient's status when it gave up.
class DigestRegistration {
public:
    DigestRegistration(Endpoint& endpoint, AuthClient& auth) : endpoint_(endpoint), auth_(auth) {}

    // The send runs under StackLock but the wait runs outside it, so the stack's thread can take
    // the lock to deliver responses to the handler. The result is -1 when the first send already
    // fails.
    int run(std::unique_ptr<SipMessage> request) {
        {
            StackLock lock;
            if (endpoint_.sendRequest(std::move(request), handler()) != Status::Success)
                return -1;
        }
        return outcome_.wait();
    }

private:
    // Each retry is sent with a fresh handler from this method, so a second challenge is answered
    // the same way. The lambda captures this, so run() has to keep waiting until an outcome is
    // set.
    ClientTransaction::ResponseHandler handler() {
        return [this](ClientTransaction& tsx, const SipMessage& response) {
            const int code = response.statusCode();
            // Provisional responses carry no outcome; the handler waits for the final one.
            if (code < 200)
                return;
            // AuthClient builds the retry from the original request, the challenge and the
            // transaction's destination. If it refuses, or the resend fails, its status becomes
            // the outcome; the reject test expects FailedCredential here.
            if (code == 401 || code == 407) {
                std::unique_ptr<SipMessage> retry;
                const int status =
                    auth_.answerChallenge(tsx.request(), response, tsx.destination(), retry);
                if (status == Status::Success &&
                    endpoint_.sendRequest(std::move(retry), handler()) == Status::Success)
                    return;
                outcome_.set(status);
                return;
            }
            // Every other final code, 200 included, ends the registration with that code.
            outcome_.set(code);
        };
    }

    Endpoint& endpoint_;
    AuthClient& auth_;
    Outcome outcome_;
};

} // namespace

// The relay maps port 6061 on test-net host 1 to SIPp's loopback port, and forwards the other
// direction to the agent. SIPp sends to the relay's peer-facing port, and its keys tell the
// scenario which relay host and port to use.
TEST(SipPeers, OptionsProbeThroughTheRelay) {
    SipTestNet net;
    ASSERT_TRUE(net.isValid());
    RunningAgent agent;
    ASSERT_TRUE(agent.ok);
    // SIPp needs a port chosen in advance because the relay's map must name it before SIPp starts.
    const quint16 sippPort = freePort(QHostAddress::LocalHost, ::Transport::Udp);
    ScramblingRelay relay({{net.address(1, 6061), "127.0.0.1:" + QString::number(sippPort)}},
                          QString::fromLatin1(agent.local.toString()));
    ASSERT_TRUE(relay.start());
    SippProcess sipp({SippProcess::scenarioPath("uac-options.xml"),
                      "127.0.0.1:" + QString::number(relay.peerFacingPort(0)),
                      "127.0.0.1",
                      sippPort,
                      1,
                      20,
                      {"-key", "relay_host", net.host(1), "-key", "relay_port", "6061"}});
    ASSERT_TRUE(sipp.start());
    EXPECT_EQ(sipp.wait(), 0);
    bool sawScrambledAnswer = false;
    // Each log line has a direction, the plain text and the wire bytes as hex. Every client>peer
    // line overwrites the flag, so only the last one counts. It must read as 200 OK in plain text
    // and contain no "SIP/2.0" on the wire, meaning it left scrambled.
    for (const QJsonObject& line : relay.log()) {
        if (line.value("dir").toString() == "client>peer")
            sawScrambledAnswer =
                line.value("plain").toString().startsWith("SIP/2.0 200 OK") &&
                !QByteArray::fromHex(line.value("wire").toString().toLatin1()).contains("SIP/2.0");
    }
    EXPECT_TRUE(sawScrambledAnswer);
}

namespace {

// A REGISTER with digest answers from the stack, through the relay, to a SIPp registrar
// running `scenario` with the given -key arguments. Gives the registration's outcome and
// SIPp's exit code.
std::pair<int, int> digestExchange(const QString& scenario, const QStringList& keys) {
    // Any setup failure returns {-1, -1}, which fails both of the caller's expectations (200 and
    // 0) rather than passing them.
    SipTestNet net;
    RunningAgent agent;
    if (!net.isValid() || !agent.ok)
        return {-1, -1};
    const quint16 sippPort = freePort(QHostAddress::LocalHost, ::Transport::Udp);
    SippProcess sipp({SippProcess::scenarioPath(scenario), {}, "127.0.0.1", sippPort, 1, 20, keys});
    ScramblingRelay relay({{net.address(1, 6061), "127.0.0.1:" + QString::number(sippPort)}});
    if (!sipp.start() || !relay.start())
        return {-1, -1};
    AuthClient auth;
    // User 100 with the same hashed value the scenario receives as its password key.
    auth.setCredentials({Credential{"*", "Digest", "100", kDigestPassword}});
    // Lists the relay's test-net host and port 6061, the same address the REGISTER is sent to
    // below.
    auth.setAllowedDestinations({HostPort{net.host(1).toLatin1(), 6061}});
    DigestRegistration registration(agent.endpoint(), auth);
    const int outcome = registration.run(registerTo(net.address(1, 6061), agent.local));
    return {outcome, sipp.wait()};
}

} // namespace

TEST(SipPeers, DigestAgainstSippRegistrar) {
    // One challenge with qop="auth" and one without, so both forms of digest answer reach the
    // registrar's check.
    const QString challenges[] = {
        "realm=\"dialer.test\", nonce=\"4f1c0a\", qop=\"auth\"",
        "realm=\"dialer.test\", nonce=\"7d2e9b\"",
    };
    for (const QString& challenge : challenges) {
        const auto [outcome, sippExit] =
            digestExchange("uas-digest.xml", {"-key", "challenge", challenge, "-key", "user", "100",
                                              "-key", "password", kDigestPassword});
        EXPECT_EQ(outcome, 200) << qPrintable(challenge);
        EXPECT_EQ(sippExit, 0) << qPrintable(challenge) << ": verifyauth accepted our answer";
    }
}

// The scenario rejects the answer with the same nonce. AuthClient then gives up with
// FailedCredential instead of answering again, and SIPp's clean exit shows no third REGISTER
// arrived.
TEST(SipPeers, RejectedDigestIsTheFinalAnswer) {
    const auto [outcome, sippExit] = digestExchange(
        "uas-digest-reject.xml",
        {"-key", "challenge", "realm=\"dialer.test\", nonce=\"same\", qop=\"auth\""});
    EXPECT_EQ(outcome, Status::FailedCredential);
    EXPECT_EQ(sippExit, 0) << "no third REGISTER";
}

namespace {

// A plain UDP socket on 127.0.0.1 that reads with a bounded wait.
class RawPeer {
public:
    // Binding to port 0 on loopback lets the kernel choose the port; getsockname reads the chosen
    // one back into address_.
    RawPeer() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        address_ = HostPort::fromSockAddr(address);
    }
    ~RawPeer() { close(fd_); }
    const HostPort& address() const { return address_; }

    void send(const QByteArray& bytes, const HostPort& to) const {
        sockaddr_in target{};
        to.toSockAddr(target);
        sendto(fd_, bytes.constData(), size_t(bytes.size()), 0,
               reinterpret_cast<sockaddr*>(&target), sizeof target);
    }
    // One datagram, or empty after `timeoutMs`.
    QByteArray receive(int timeoutMs) const {
        // Splits milliseconds into seconds and microseconds, e.g. 3000 becomes {3, 0} and 500
        // becomes {0, 500000}.
        timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[65536];
        const ssize_t size = recv(fd_, buffer, sizeof buffer, 0);
        // A timeout, an error and a zero-length datagram all come back as an empty array.
        return size > 0 ? QByteArray(buffer, int(size)) : QByteArray();
    }

private:
    int fd_ = -1;
    HostPort address_;
};

} // namespace

TEST(SipPeers, RetransmissionsLeaveByteIdenticalUntil408) {
    TransactionTimers fast;
    // Timer F is 64 × T1, so 20 ms of T1 ends the transaction after 1280 ms. The silent peer never
    // answers, so the stack itself must report 408.
    fast.t1 = 20; // Timer F after 1.28 s
    RunningAgent agent(fast);
    ASSERT_TRUE(agent.ok);
    RawPeer silent;
    auto options = makeTestRequest("OPTIONS", "sip:" + silent.address().toString());
    Outcome outcome;
    {
        StackLock lock;
        ASSERT_EQ(agent.endpoint().sendRequest(std::move(options),
                                               [&](ClientTransaction&, const SipMessage& r) {
                                                   outcome.set(r.statusCode());
                                               }),
                  0);
    }
    QList<QByteArray> seen;
    // The first datagram may take up to 3 s. After that, the loop ends at the first 500 ms with
    // nothing received.
    for (QByteArray bytes = silent.receive(3000); !bytes.isEmpty(); bytes = silent.receive(500))
        seen.append(bytes);
    EXPECT_EQ(outcome.wait(), 408);
    ASSERT_GE(seen.size(), 3);
    // Every retransmission must match the first one byte for byte.
    for (const QByteArray& bytes : seen)
        EXPECT_EQ(bytes, seen.first());
    EXPECT_FALSE(seen.first().contains("SIP/2.0")) << "scrambled";
    // rc4_crypt2 works in place, so it runs on a copy; applying it to the scrambled bytes gives
    // back the plain request.
    QByteArray plain = seen.first();
    rc4_crypt2(plain.data(), int(plain.size()));
    EXPECT_TRUE(plain.startsWith("OPTIONS sip:"));
}

TEST(SipPeers, RelayRefusesBadArguments) {
    // The process id in the name keeps parallel runs from sharing the file.
    QFile shortKey(QDir::temp().filePath("dkvoip-short-key-" + QString::number(getpid())));
    ASSERT_TRUE(shortKey.open(QIODevice::WriteOnly));
    shortKey.write("short\n");
    shortKey.close();
    const QString relay = ScramblingRelay::sourcePath("tools/sipscramble/relay.py");
    const QString key = ScramblingRelay::keyFilePath();
    // Each case pairs relay arguments with text its output must contain.
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--map", "127.0.0.1:1=nowhere", "--key-file", key}, "--map peer side"},
        {{"--map", "127.0.0.1:1", "--key-file", key}, "--map must be"},
        {{"--map", "127.0.0.1:99999=127.0.0.1:2", "--key-file", key}, "port must be"},
        {{"--map", "127.0.0.1:1=127.0.0.1:2", "--key-file", shortKey.fileName()},
         "exactly 8 printable ASCII bytes"},
        {{"--map", "127.0.0.1:1=127.0.0.1:2", "--key-file", "/nonexistent"},
         "cannot read the key file"},
    };
    for (const auto& c : cases) {
        PeerProcess process(relay, c.arguments);
        ASSERT_TRUE(process.start());
        // Each bad argument set should make the relay exit by itself; stop() then reports its exit
        // code, which must be 2.
        waitUntil([&] { return !process.isRunning(); }, 10000);
        EXPECT_EQ(process.stop(), 2) << c.message;
        EXPECT_TRUE(process.output().contains(c.message)) << process.output().constData();
    }
    shortKey.remove();
}

// The transport is created on its own, without a user agent, so nothing reads the socket unless
// readPending() is called.
TEST(SipPeers, ReceiveBoundaryAndPlainSendOnTheSocket) {
    std::unique_ptr<UdpTransport> transport;
    ASSERT_EQ(
        UdpTransport::create(
            TransportConfig{0, "127.0.0.1", "127.0.0.1", ScramblingRelay::testKey()}, transport),
        0);
    QList<QByteArray> delivered;
    transport->setReceiver([&](char* data, int size, const sockaddr_in&) {
        delivered.append(QByteArray(data, size));
    });
    RawPeer peer;
    // 32 bytes and anything over the 4000-byte buffer are dropped; the rest is descrambled.
    const int sizes[] = {32, 33, 4001, 4000};
    for (const int size : sizes)
        peer.send(QByteArray(size, char('a' + size % 26)), transport->localAddress());
    // readPending() sits in the predicate because nothing else drains the socket. The extra call
    // afterwards lets a late third datagram show up in the count.
    waitUntil([&] {
        transport->readPending();
        return delivered.size() >= 2;
    });
    transport->readPending();
    ASSERT_EQ(delivered.size(), 2);
    for (int n = 0; n < 2; ++n) {
        const int size = n == 0 ? 33 : 4000;
        QByteArray expected(size, char('a' + size % 26));
        // The receiver descrambles, so the expected bytes are the sent payload passed through
        // rc4_crypt2.
        rc4_crypt2(expected.data(), int(expected.size()));
        EXPECT_EQ(delivered[n], expected) << size;
    }

    const struct {
        QByteArray bytes;
        bool scrambled;
    } sends[] = {
        {"SIP/2.0 only one marker here", false},
        {"sip:only the other one", false},
        {"OPTIONS sip:x SIP/2.0\r\n", true},
    };
    for (const auto& s : sends) {
        TxData data{s.bytes, false};
        ASSERT_EQ(transport->send(data, peer.address()), 0);
        const QByteArray wire = peer.receive(3000);
        EXPECT_EQ(wire == s.bytes, !s.scrambled) << s.bytes.constData();
    }
    // Clears the scramble key set up with the transport, so later tests don't inherit it.
    clearScrambleKey();
}
