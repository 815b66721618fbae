// SPDX-License-Identifier: GPL-3.0-or-later
// The call layer against SIPp through the scrambling relay on loopback: an outgoing call
// from INVITE to the far end's BYE, a hang-up before any answer, an incoming call cancelled
// by the caller.
#include "VuDOZAD/Stack/AccountConfig.h"
#include "VuDOZAD/Stack/CallInfo.h"
#include "VuDOZAD/Stack/MediaConfig.h"
#include "VuDOZAD/Stack/RtpTransport.h"
#include "VuDOZAD/Stack/SipMessage.h"
#include "VuDOZAD/Stack/Status.h"
#include "VuDOZAD/Stack/UserAgent.h"

#include "support/NetworkPorts.h"
#include "support/ScramblingRelay.h"
#include "support/SipTestNet.h"
#include "support/SippProcess.h"

#include <QJsonObject>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <gtest/gtest.h>
#include <memory>

using namespace stack;

namespace {

// One call report: the state and what the event carried.
struct Report {
    // Read back from the stack when the callback runs, not taken from the event.
    InvState state;
    SipEvent::Type type;
    int code;
    // Empty for any event that is not a received message.
    QByteArray reason; // "QRelease-Reason" of a received message
};

// A report list shared between the stack's callbacks and the test. Both sides take one mutex, and
// each add wakes any waiter.
class Reports {
public:
    void add(Report report) {
        QMutexLocker locker(&mutex_);
        reports_.append(std::move(report));
        changed_.wakeAll();
    }
    // Loops because a wake-up may bring a report with some other state. The one deadline bounds
    // the total wait, and after a timeout the list is checked once more.
    bool waitFor(InvState state, int timeoutMs = 15000) {
        QMutexLocker locker(&mutex_);
        QDeadlineTimer deadline(timeoutMs);
        while (!hasLocked(state)) {
            if (!changed_.wait(&mutex_, deadline))
                return hasLocked(state);
        }
        return true;
    }
    // Returns a copy made under the lock, so callers can go through it while reports keep
    // arriving.
    QList<Report> all() const {
        QMutexLocker locker(&mutex_);
        return reports_;
    }
    QList<InvState> states() const {
        QList<InvState> out;
        for (const Report& r : all())
            out.append(r.state);
        return out;
    }

private:
    // The caller must already hold mutex_.
    bool hasLocked(InvState state) const {
        return std::any_of(reports_.begin(), reports_.end(),
                           [&](const Report& r) { return r.state == state; });
    }
    mutable QMutex mutex_;
    QWaitCondition changed_;
    QList<Report> reports_;
};

// A user agent with media on a null device and an account that does not register, and
// SIPp behind the relay where the SIP server stands.
class CallRig {
public:
    // The user agent must exist before it is configured. The callbacks capture this, and the
    // destructor destroys the agent, so the rig must outlive it.
    CallRig() {
        UserAgent::create();
        UaConfig config;
        config.callbacks.onCallState = [this](int id, const SipEvent& event) {
            CallInfo info;
            UserAgent::instance()->callInfo(id, info);
            // Only received messages can carry a release reason, so other events report an empty
            // one.
            const QByteArray reason = event.type == SipEvent::RxMessage && event.message
                                          ? event.message->header("QRelease-Reason")
                                          : QByteArray();
            reports.add({info.state, event.type, event.statusCode, reason});
        };
        config.callbacks.onCallMediaState = [this](int) { ++mediaUpdates; };
        config.callbacks.onIncomingCall = [this](int, int id, const SipMessage&) {
            incoming = id;
            // Every incoming call gets the answer in answerCode, 180 unless a test changes it.
            UserAgent::instance()->answerCall(id, answerCode);
        };
        MediaConfig media;
        media.soundDevice = "null";
        UserAgent* ua = UserAgent::instance();
        // The steps are chained with &&, so they stop at the first failure and ok records it. A
        // failed net is counted as well.
        ok = ua->init(config, media) == Status::Success &&
             ua->createUdpTransport(TransportConfig{
                 0, "127.0.0.1", "127.0.0.1", ScramblingRelay::testKey()}) == Status::Success &&
             ua->createMediaTransports(RtpTransportConfig{
                 freePort(QHostAddress::LocalHost, ::Transport::Udp), "127.0.0.1", "127.0.0.1"}) ==
                 Status::Success &&
             ua->start() == Status::Success && net.isValid();
        AccountConfig account;
        // The test net's address for host 1, port 6061. The account points at it, and startPeer
        // puts the relay there.
        server = net.address(1, 6061).toLatin1();
        account.id = "sip:100@" + server;
        int id = -1;
        // The account is added only if setup has succeeded so far.
        ok = ok && ua->addAccount(account, true, &id) == Status::Success;
    }
    ~CallRig() {
        // The relay is reset before the user agent is destroyed.
        relay.reset();
        UserAgent::destroy();
    }

    // Maps the server address to SIPp's port on loopback. When SIPp calls first, the relay is also
    // given the stack's local address, and SIPp sends to the relay's peer-facing port.
    bool startPeer(const QString& scenario, QStringList keys, bool peerFirst = false) {
        const quint16 port = freePort(QHostAddress::LocalHost, ::Transport::Udp);
        QString client;
        if (peerFirst)
            client = QString::fromLatin1(localAddress());
        relay = std::make_unique<ScramblingRelay>(
            QList<ScramblingRelay::Map>{
                {net.address(1, 6061), "127.0.0.1:" + QString::number(port)}},
            client);
        if (!relay->start())
            return false;
        // Passes the relay host and port to the scenario as keys, and gives SIPp its own media
        // port.
        keys << "-key"
             << "relay_host" << net.host(1) << "-key"
             << "relay_port"
             << "6061"
             << "-mp" << QString::number(freePort(QHostAddress::LocalHost, ::Transport::Udp));
        // A calling peer talks plain SIP to the relay's peer-facing socket.
        const QString remote =
            peerFirst ? "127.0.0.1:" + QString::number(relay->peerFacingPort(0)) : QString();
        SippProcess::Options options{
            SippProcess::scenarioPath(scenario), remote, "127.0.0.1", port, 1, 20, keys};
        sipp = std::make_unique<SippProcess>(options);
        return sipp->start();
    }

    QByteArray localAddress() const {
        return UserAgent::instance()->endpoint().transport()->localAddress().toString();
    }
    // What the stack sent through the relay, descrambled.
    QStringList sent() const {
        QStringList out;
        // Keeps only the stack's outgoing messages, in the order they were sent.
        for (const QJsonObject& line : relay->log())
            if (line.value("dir").toString() == "client>peer")
                out.append(line.value("plain").toString());
        return out;
    }

    SipTestNet net{{6061}};
    QByteArray server;
    Reports reports;
    // These are written from the stack's callbacks and read by the test, hence atomic.
    std::atomic<int> mediaUpdates{0};
    std::atomic<int> incoming{-1};
    int answerCode = 180;
    std::unique_ptr<ScramblingRelay> relay;
    std::unique_ptr<SippProcess> sipp;
    bool ok = false;
};

TEST(CallPeerTest, OutgoingCallRingsConnectsAndEndsWithTheFarEndsReason) {
    CallRig rig;
    ASSERT_TRUE(rig.ok);
    // The scenario's "reason" key, 533, should come back in the QRelease-Reason header that ends
    // the call.
    ASSERT_TRUE(rig.startPeer("invite-180-200-bye-reason.xml", {"-key", "reason", "533"}));
    int callId = -2;
    ASSERT_EQ(UserAgent::instance()->makeCall(0, "sip:01380001111@" + rig.server, 0, nullptr,
                                              nullptr, &callId),
              Status::Success);
    // The first call made in a new rig gets id 0.
    EXPECT_EQ(callId, 0);
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.sipp->wait(), 0);
    EXPECT_EQ(rig.reports.states(),
              (QList<InvState>{InvState::Calling, InvState::Early, InvState::Connecting,
                               InvState::Confirmed, InvState::Disconnected}));
    // The last report is the disconnect caused by the far end's BYE, so it comes from a received
    // message.
    const Report end = rig.reports.all().last();
    EXPECT_EQ(end.type, SipEvent::RxMessage);
    EXPECT_EQ(end.reason, "533");
    EXPECT_GE(rig.mediaUpdates.load(), 1);
    EXPECT_EQ(UserAgent::instance()->callCount(), 0);

    // The first message the stack sent through the relay is the INVITE.
    const QString invite = rig.sent().value(0);
    EXPECT_TRUE(invite.startsWith("INVITE sip:01380001111@" + rig.server + " SIP/2.0\r\n"));
    EXPECT_TRUE(invite.contains("\r\nAllow: INVITE, ACK, BYE, CANCEL, UPDATE, OPTIONS\r\n"));
    EXPECT_TRUE(invite.contains("\r\nSupported: timer\r\n"));
    EXPECT_TRUE(invite.contains("\r\nContent-Type: application/sdp\r\n"));
    EXPECT_TRUE(invite.contains(";ob>\r\n"));
    for (const char* absent : {"\r\nRequire:", "\r\nUser-Agent:", "\r\nQUser-Agent:"})
        EXPECT_FALSE(invite.contains(absent)) << absent;
    EXPECT_TRUE(invite.contains("\r\ns=pjmedia\r\n"));
    EXPECT_TRUE(invite.contains("\r\na=X-nat:0\r\n"));
    EXPECT_TRUE(invite.contains("\r\na=rtpmap:96 telephone-event/8000\r\n"));
}

TEST(CallPeerTest, HangUpBeforeAnyAnswerEndsAtOnceWithoutCancel) {
    CallRig rig;
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.startPeer("invite-silent.xml", {}));
    int callId = -2;
    ASSERT_EQ(UserAgent::instance()->makeCall(0, "sip:01380001111@" + rig.server, 0, nullptr,
                                              nullptr, &callId),
              Status::Success);
    // The INVITE has left once the relay logged it.
    for (int i = 0; i < 200 && rig.sent().isEmpty(); ++i)
        QThread::msleep(10);
    ASSERT_EQ(UserAgent::instance()->hangupCall(callId), Status::Success);
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    const Report end = rig.reports.all().last();
    // The call ends on the stack's own timer with code 487; no CANCEL goes out to the peer.
    EXPECT_EQ(end.code, 487);
    EXPECT_EQ(end.type, SipEvent::Timer);
    EXPECT_EQ(rig.sipp->wait(), 0);
    for (const QString& message : rig.sent())
        EXPECT_FALSE(message.startsWith("CANCEL")) << message.toStdString();
}

TEST(CallPeerTest, IncomingCallRingsWithoutSdpAndEndsWhenCancelled) {
    CallRig rig;
    ASSERT_TRUE(rig.ok);
    // SIPp places the call this time. The stack answers with 180 and no SDP, and SIPp then
    // cancels.
    ASSERT_TRUE(rig.startPeer("uac-incoming-invite-cancel.xml", {}, true));
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.sipp->wait(), 0);
    // The incoming call is the rig's first call, so its id is 0.
    EXPECT_EQ(rig.incoming.load(), 0);
    EXPECT_EQ(rig.reports.states(), (QList<InvState>{InvState::Early, InvState::Disconnected}));
    const Report end = rig.reports.all().last();
    // The final report is the stack sending a 487, and the states go straight from Early to
    // Disconnected.
    EXPECT_EQ(end.type, SipEvent::TxMessage);
    EXPECT_EQ(end.code, 487);
    EXPECT_EQ(UserAgent::instance()->callCount(), 0);
}

} // namespace
