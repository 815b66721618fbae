// SPDX-License-Identifier: GPL-3.0-or-later
// The call layer against SIPp through the scrambling relay on loopback: an outgoing call
// from INVITE to the far end's BYE, a hang-up before any answer, refusals, forks, crossing
// re-INVITEs, incoming calls cancelled by the caller or refused at once.
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/MediaConfig.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/sip/Credential.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"
#include "VuDOZAD/Stack/ua/AccountConfig.h"
#include "VuDOZAD/Stack/ua/CallInfo.h"
#include "VuDOZAD/Stack/ua/MessageData.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

#include "support/NetworkPorts.h"
#include "support/ScramblingRelay.h"
#include "support/SharedLog.h"
#include "support/SipRegistrars.h"
#include "support/WaitUntil.h"

#include <QJsonObject>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace stack;

namespace {

// One call report: the state and what the event carried.
struct Report {
    InvState state;
    SipEvent::Type type;
    int code;
    QByteArray reason; // "QRelease-Reason" of a received message
};

class Reports {
public:
    void add(Report report) { log_.append(std::move(report)); }
    bool waitFor(InvState state, int timeoutMs = 15000) {
        return log_.waitUntil(
            [state](const QList<Report>& reports) {
                return std::any_of(reports.begin(), reports.end(),
                                   [&](const Report& r) { return r.state == state; });
            },
            timeoutMs);
    }
    QList<Report> all() const { return log_.items(); }
    QList<InvState> states() const {
        QList<InvState> out;
        for (const Report& r : all())
            out.append(r.state);
        return out;
    }

private:
    SharedLog<Report> log_;
};

// A user agent with media on a null device and an account that does not register. Peers
// stand behind the relay where the SIP server is: answering ones through SipRegistrars,
// calling ones (peer first) behind a relay that knows the stack's address.
class CallRig {
public:
    CallRig() {
        UserAgent::create();
        UaConfig config;
        config.callbacks.onCallState = [this](int id, const SipEvent& event) {
            CallInfo info;
            UserAgent::instance()->callInfo(id, info);
            const QByteArray reason = event.type == SipEvent::RxMessage && event.message
                                          ? event.message->header("QRelease-Reason")
                                          : QByteArray();
            reports.add({info.state, event.type, event.statusCode, reason});
        };
        config.callbacks.onCallMediaState = [this](int id) {
            CallInfo info;
            UserAgent* ua = UserAgent::instance();
            ua->callInfo(id, info);
            if (info.mediaStatus == CallMediaStatus::Active && ++activeMedia == 1 && muteFirst)
                ua->conference().adjustTxLevel(info.confSlot, 0.0f); // as the engine mutes
            QMutexLocker locker(&mediaMutex);
            media.append({info.mediaStatus, ua->conference().txLevel(info.confSlot)});
        };
        config.callbacks.onIncomingCall = [this](int, int id, const SipMessage&) {
            incoming = id;
            UserAgent::instance()->answerCall(id, 180);
        };
        MediaConfig media;
        media.soundDevice = "null";
        UserAgent* ua = UserAgent::instance();
        ok = ua->init(config, media) == Status::Success &&
             ua->createUdpTransport(TransportConfig{
                 0, "127.0.0.1", "127.0.0.1", ScramblingRelay::testKey()}) == Status::Success &&
             ua->createMediaTransports(RtpTransportConfig{
                 freePort(QHostAddress::LocalHost, ::Transport::Udp), "127.0.0.1", "127.0.0.1"}) ==
                 Status::Success &&
             ua->start() == Status::Success && net.isValid();
        AccountConfig account;
        server = net.address(1, 6061).toLatin1();
        account.id = "sip:100@" + server;
        account.credentials = {Credential{"*", "Digest", "100", "secret"}};
        account.allowedDestinations = {HostPort{net.host(1).toLatin1(), 6061}};
        int id = -1;
        ok = ok && ua->addAccount(account, true, &id) == Status::Success;
    }
    ~CallRig() {
        relay.reset();
        peers.stop();
        UserAgent::destroy();
    }

    QStringList relayKeys() const {
        return {"-key",       "relay_host",
                net.host(1),  "-key",
                "relay_port", "6061",
                "-mp",        QString::number(freePortRun(QHostAddress::LocalHost, 4))};
    }
    // A peer that answers the stack's INVITE.
    bool startAnswering(const QString& scenario, const QStringList& keys = {},
                        const QList<std::pair<QString, QString>>& fills = {}) {
        return peers.start({SipRegistrars::Peer{1, 6061, scenario, relayKeys() + keys, 1, fills}});
    }
    // A server redirecting to `target` at 127.a.b.3:7060.
    bool startRedirected(const QString& target) {
        return peers.start({SipRegistrars::Peer{1,
                                                6061,
                                                "invite-302.xml",
                                                {"-key", "target_host", net.host(3), "-key",
                                                 "target_port", "7060"}},
                            SipRegistrars::Peer{3, 7060, target, relayKeys()}});
    }
    // A peer that speaks first, to the relay's peer-facing socket, from 127.a.b.<host>.
    bool startCalling(const QString& scenario, int host = 1,
                      const QList<std::pair<QString, QString>>& fills = {}) {
        const quint16 port = freePort(QHostAddress::LocalHost, ::Transport::Udp);
        relay = std::make_unique<ScramblingRelay>(
            QList<ScramblingRelay::Map>{
                {net.address(host, 6061), "127.0.0.1:" + QString::number(port)}},
            QString::fromLatin1(
                UserAgent::instance()->endpoint().transport()->localAddress().toString()));
        if (!relay->start())
            return false;
        caller = std::make_unique<SippProcess>(
            SippProcess::Options{SippProcess::scenarioPath(scenario),
                                 "127.0.0.1:" + QString::number(relay->peerFacingPort(0)),
                                 "127.0.0.1", port, 1, 20, relayKeys(), fills});
        return caller->start();
    }
    // The calling peer's exit code, else the first answering one's.
    int waitPeer() { return caller ? caller->wait() : peers.wait().value(0, -1); }
    // Calls and waits until the call has ended.
    bool callToTheEnd() { return call() == 0 && reports.waitFor(InvState::Disconnected); }
    int call(const QByteArray& user = "01380001111") {
        int callId = -2;
        const int status = UserAgent::instance()->makeCall(0, "sip:" + user + '@' + server, 0,
                                                           nullptr, nullptr, &callId);
        return status == Status::Success ? callId : -status;
    }
    // What the stack sent, one word each: a request's method, a response's status code.
    QStringList sentWords() const {
        QStringList words;
        for (const QString& message : sent())
            words.append(message.startsWith("SIP/2.0 ") ? message.section(' ', 1, 1)
                                                        : message.section(' ', 0, 0));
        return words;
    }
    // What the stack sent through the relay, descrambled, whichever relay ran.
    QStringList sent() const {
        if (!relay)
            return peers.sentRequests();
        QStringList out;
        for (const QJsonObject& line : relay->log())
            if (line.value("dir").toString() == "client>peer")
                out.append(line.value("plain").toString());
        return out;
    }

    SipTestNet net{{6061, 7060}};
    QByteArray server;
    Reports reports;
    std::atomic<int> activeMedia{0};
    bool muteFirst = false;
    QMutex mediaMutex;
    QList<std::pair<CallMediaStatus, float>> media; // each media update: status, tx level
    std::atomic<int> incoming{-1};
    SipRegistrars peers{net};
    std::unique_ptr<ScramblingRelay> relay;
    std::unique_ptr<SippProcess> caller;
    bool ok = false;
};

// One running user agent per test.
class CallPeerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig.ok); }
    CallRig rig;
};

TEST_F(CallPeerTest, OutgoingCallRingsConnectsAndEndsWithTheFarEndsReason) {
    ASSERT_TRUE(rig.startAnswering("invite-180-200-bye-reason.xml", {"-key", "reason", "533"}));
    ASSERT_TRUE(rig.callToTheEnd());
    EXPECT_EQ(rig.waitPeer(), 0);
    EXPECT_EQ(rig.reports.states(),
              (QList<InvState>{InvState::Calling, InvState::Early, InvState::Connecting,
                               InvState::Confirmed, InvState::Disconnected}));
    const Report end = rig.reports.all().last();
    EXPECT_EQ(end.type, SipEvent::RxMessage);
    EXPECT_EQ(end.reason, "533");
    EXPECT_GE(rig.activeMedia.load(), 1);
    EXPECT_EQ(UserAgent::instance()->callCount(), 0);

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

// Hung up before any answer: DISCONNECTED at once and nothing sent; an answer that comes
// later still gets its CANCEL, or its ACK and BYE, with no further report.
TEST(CallPeerCases, HangUpBeforeAnyAnswer) {
    const struct {
        QString scenario;
        QStringList sent; // request lines' methods after the INVITE
    } cases[] = {
        {"invite-silent.xml", {}},
        {"invite-late-180.xml", {"CANCEL", "ACK"}},
        {"invite-late-200.xml", {"ACK", "BYE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario.toStdString());
        CallRig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startAnswering(c.scenario));
        const int callId = rig.call();
        ASSERT_EQ(callId, 0);
        waitUntil([&] { return !rig.sent().isEmpty(); });
        ASSERT_EQ(UserAgent::instance()->hangupCall(callId), Status::Success);
        ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
        EXPECT_EQ(rig.waitPeer(), 0);
        EXPECT_EQ(rig.reports.states(),
                  (QList<InvState>{InvState::Calling, InvState::Disconnected}));
        const Report end = rig.reports.all().last();
        EXPECT_EQ(end.code, 487);
        EXPECT_EQ(end.type, SipEvent::Timer);
        QStringList methods;
        for (const QString& message : rig.sent().mid(1))
            methods.append(message.section(' ', 0, 0));
        EXPECT_EQ(methods, c.sent);
    }
}

// The engine escapes "?" in the dialled user part; the INVITE's bytes keep it escaped in the
// request line and the To header, where a bare "?" would start URI headers.
TEST(CallPeerCases, DialledUserPartStaysEscapedOnTheWire) {
    CallRig rig;
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.startAnswering("invite-silent.xml"));
    const int callId = rig.call("13900000001%3FSubject=x");
    ASSERT_EQ(callId, 0);
    ASSERT_TRUE(waitUntil([&] { return !rig.sent().isEmpty(); }));
    ASSERT_EQ(UserAgent::instance()->hangupCall(callId), Status::Success);
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.waitPeer(), 0);
    const QString invite = rig.sent().first();
    const QString uri = QStringLiteral("sip:13900000001%3FSubject=x@") + rig.server;
    EXPECT_TRUE(invite.startsWith(QStringLiteral("INVITE ") + uri + QStringLiteral(" SIP/2.0\r\n")))
        << invite.toStdString();
    EXPECT_TRUE(invite.contains(QStringLiteral("\r\nTo: <") + uri + '>')) << invite.toStdString();
    EXPECT_FALSE(invite.contains('?')) << invite.toStdString();
}

TEST_F(CallPeerTest, IncomingCallRingsWithoutSdpAndEndsWhenCancelled) {
    ASSERT_TRUE(rig.startCalling("uac-incoming-invite-cancel.xml"));
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.waitPeer(), 0);
    EXPECT_EQ(rig.incoming.load(), 0);
    EXPECT_EQ(rig.reports.states(), (QList<InvState>{InvState::Early, InvState::Disconnected}));
    const Report end = rig.reports.all().last();
    EXPECT_EQ(end.type, SipEvent::TxMessage);
    EXPECT_EQ(end.code, 487);
    EXPECT_EQ(UserAgent::instance()->callCount(), 0);
}

TEST(CallPeerCases, RefusedCallEndsWithTheCodeAndTheServersReason) {
    const struct {
        QString statusLine;
        QString reason;
        int code;
    } cases[] = {
        {"486 Busy Here", "530", 486},
        {"480 Temporarily Unavailable", "abc", 480},
        {"503 Service Unavailable", "530", 503},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusLine.toStdString());
        CallRig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startAnswering("invite-reject-reason.xml", {"-key", "reason", c.reason},
                                       {{"CODE", c.statusLine}}));
        ASSERT_TRUE(rig.callToTheEnd());
        EXPECT_EQ(rig.waitPeer(), 0);
        EXPECT_EQ(rig.reports.states(),
                  (QList<InvState>{InvState::Calling, InvState::Disconnected}));
        const Report end = rig.reports.all().last();
        EXPECT_EQ(end.code, c.code);
        EXPECT_EQ(end.reason, c.reason.toLatin1());
    }
}

TEST_F(CallPeerTest, HangUpAfterEarlyMediaCancelsAndEndsWithThe487) {
    ASSERT_TRUE(rig.startAnswering("invite-cancel-487-reason.xml", {"-key", "reason", "531"}));
    ASSERT_EQ(rig.call(), 0);
    ASSERT_TRUE(rig.reports.waitFor(InvState::Early));
    waitUntil([&] { return rig.activeMedia.load() != 0; });
    EXPECT_EQ(rig.activeMedia.load(), 1); // the 183's SDP completed the offer/answer
    ASSERT_EQ(UserAgent::instance()->hangupCall(0), Status::Success);
    CallInfo info;
    if (UserAgent::instance()->callInfo(0, info) == Status::Success) {
        EXPECT_EQ(info.mediaStatus, CallMediaStatus::None); // audio stopped before the CANCEL
    }
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.waitPeer(), 0);
    const Report end = rig.reports.all().last();
    EXPECT_EQ(end.type, SipEvent::RxMessage);
    EXPECT_EQ(end.code, 487);
    EXPECT_EQ(end.reason, "531");
}

TEST_F(CallPeerTest, InfoCarriesTheDtmfBody) {
    ASSERT_TRUE(rig.startAnswering("invite-info.xml"));
    ASSERT_EQ(rig.call(), 0);
    ASSERT_TRUE(rig.reports.waitFor(InvState::Confirmed));
    MessageData data;
    data.contentType = "application/dtmf-relay";
    data.body = "Signal=5\r\nDuration=160";
    EXPECT_EQ(UserAgent::instance()->sendCallRequest(0, "INFO", &data), Status::Success);
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.waitPeer(), 0);
    EXPECT_EQ(UserAgent::instance()->sendCallRequest(0, "INFO", &data), Status::InvalidArgument);
}

TEST_F(CallPeerTest, InDialogRequestWithoutUsageGets500) {
    ASSERT_TRUE(rig.startCalling("uac-in-dialog-info.xml"));
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.waitPeer(), 0);
}

TEST_F(CallPeerTest, OptionsAnswerCarriesOurSdpWithoutNatAttribute) {
    ASSERT_TRUE(rig.startCalling("uac-options.xml"));
    EXPECT_EQ(rig.waitPeer(), 0);
    const QString answer = rig.sent().value(0);
    EXPECT_TRUE(answer.startsWith("SIP/2.0 200")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("\r\nContent-Type: application/sdp\r\n"));
    EXPECT_TRUE(answer.contains("\r\ns=pjmedia\r\n"));
    EXPECT_TRUE(answer.contains(" RTP/AVP "));
    EXPECT_FALSE(answer.contains("X-nat"));
}

TEST_F(CallPeerTest, ChallengedInviteIsSentAgainWithCredentialsAndCallingReportedOnce) {
    ASSERT_TRUE(rig.startAnswering("invite-407.xml"));
    ASSERT_TRUE(rig.callToTheEnd());
    EXPECT_EQ(rig.waitPeer(), 0);
    EXPECT_EQ(rig.reports.states(), (QList<InvState>{InvState::Calling, InvState::Connecting,
                                                     InvState::Confirmed, InvState::Disconnected}));
    QStringList invites;
    for (const QString& message : rig.sent())
        if (message.startsWith("INVITE "))
            invites.append(message);
    ASSERT_EQ(invites.size(), 2);
    EXPECT_FALSE(invites[0].contains("Proxy-Authorization"));
    EXPECT_TRUE(invites[1].contains("\r\nProxy-Authorization: Digest username=\"100\""));
    for (const QString& invite : invites)
        EXPECT_FALSE(invite.contains("secret"));
}

// The target of a redirect is not where the account's credentials may go: its challenge ends
// the call.
TEST_F(CallPeerTest, RedirectGoesToTheTargetWithoutCredentials) {
    ASSERT_TRUE(rig.startRedirected("invite-challenge.xml"));
    ASSERT_TRUE(rig.callToTheEnd());
    EXPECT_EQ(rig.peers.wait(), (QList<int>{0, 0}));
    EXPECT_EQ(rig.reports.states(), (QList<InvState>{InvState::Calling, InvState::Disconnected}));
    EXPECT_EQ(rig.reports.all().last().code, 407);
    QStringList lines;
    for (const QString& message : rig.sent())
        lines.append(message.section("\r\n", 0, 0));
    const QString target = "sip:01380001111@" + rig.net.address(3, 7060);
    EXPECT_EQ(lines, (QStringList{"INVITE sip:01380001111@" + rig.server + " SIP/2.0",
                                  "ACK sip:01380001111@" + rig.server + " SIP/2.0",
                                  "INVITE " + target + " SIP/2.0", "ACK " + target + " SIP/2.0"}));
}

// The far end holds and resumes by re-INVITE and offers again by UPDATE: each offer is
// answered, each answer makes a new stream, and a muted call stays muted throughout.
TEST_F(CallPeerTest, HoldResumeAndUpdateKeepTheCallMuted) {
    rig.muteFirst = true;
    ASSERT_TRUE(rig.startAnswering("invite-reinvite-hold.xml"));
    ASSERT_TRUE(rig.callToTheEnd());
    EXPECT_EQ(rig.waitPeer(), 0);
    QMutexLocker locker(&rig.mediaMutex);
    const QList<std::pair<CallMediaStatus, float>> expected{{CallMediaStatus::Active, 0.0f},
                                                            {CallMediaStatus::RemoteHold, 0.0f},
                                                            {CallMediaStatus::Active, 0.0f},
                                                            {CallMediaStatus::Active, 0.0f}};
    EXPECT_EQ(rig.media, expected);
}

TEST_F(CallPeerTest, SecondIncomingInviteDuringACallGets486WithoutACallback) {
    ASSERT_TRUE(rig.startAnswering("invite-silent.xml"));
    ASSERT_EQ(rig.call(), 0);
    ASSERT_TRUE(rig.startCalling("uac-second-invite-486.xml", 2));
    EXPECT_EQ(rig.caller->wait(), 0);
    EXPECT_EQ(rig.incoming.load(), -1);
    EXPECT_EQ(UserAgent::instance()->callCount(), 1);
    EXPECT_EQ(UserAgent::instance()->hangupCall(0), Status::Success);
    ASSERT_TRUE(rig.reports.waitFor(InvState::Disconnected));
    EXPECT_EQ(rig.reports.states(), (QList<InvState>{InvState::Calling, InvState::Disconnected}));
}

// The far end answered with two codecs: the one in use is offered alone by UPDATE.
TEST_F(CallPeerTest, MultiCodecAnswerIsFollowedByAOneCodecUpdate) {
    ASSERT_TRUE(rig.startAnswering("invite-multicodec.xml"));
    ASSERT_TRUE(rig.callToTheEnd());
    EXPECT_EQ(rig.waitPeer(), 0);
    EXPECT_EQ(rig.activeMedia.load(), 2); // the first answer, then the one-codec answer
    QStringList methods;
    for (const QString& message : rig.sent())
        methods.append(message.section(' ', 0, 0));
    EXPECT_EQ(methods, (QStringList{"INVITE", "ACK", "UPDATE", "SIP/2.0"}));
}

// Answered calls whose dialog sees more than one answer or offer: a second fork's 2xx, a 2xx
// that leaves our offer unanswered, the far end's re-INVITE crossing ours, and a re-INVITE
// while the far end has not yet ACKed the previous one.
TEST(CallPeerCases, AnsweredCallAndItsDialogsRequests) {
    const struct {
        QString scenario;
        QStringList sent; // methods and status codes, in order
        int endCode;      // of the DISCONNECTED report
        int mediaUpdates;
    } cases[] = {
        // ACK and BYE to the second fork, at its Contact (checked by the peer).
        {"invite-forked-200.xml", {"INVITE", "ACK", "ACK", "BYE", "200"}, 0, 1},
        // No answer to our offer: ended at once by BYE, cause 406.
        {"invite-200-without-answer.xml", {"INVITE", "ACK", "BYE"}, 406, 0},
        // Our one-codec re-INVITE is pending: theirs gets 491, ours goes on.
        {"invite-reinvite-491.xml", {"INVITE", "ACK", "INVITE", "100", "491", "ACK", "200"}, 0, 2},
        // Their first re-INVITE is answered and not yet ACKed: the second gets 500.
        {"invite-reinvite-500.xml", {"INVITE", "ACK", "100", "200", "100", "500", "200"}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario.toStdString());
        CallRig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startAnswering(c.scenario));
        ASSERT_TRUE(rig.callToTheEnd());
        EXPECT_EQ(rig.waitPeer(), 0);
        EXPECT_EQ(rig.reports.states(),
                  (QList<InvState>{InvState::Calling, InvState::Connecting, InvState::Confirmed,
                                   InvState::Disconnected}));
        EXPECT_EQ(rig.reports.all().last().code, c.endCode);
        EXPECT_EQ(rig.sentWords(), c.sent);
        EXPECT_EQ(rig.activeMedia.load(), c.mediaUpdates);
        EXPECT_EQ(UserAgent::instance()->callCount(), 0);
    }
}

// INVITEs refused before a call exists: no 100, no callback, the slot stays free.
TEST(CallPeerCases, IncomingInviteRefusedAtOnce) {
    const QString offer = "v=0\no=peer 1 1 IN IP4 [media_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\n";
    const struct {
        QString extra; // one header line
        QString body;
        QString code;
        QString statusLine;
        QString header; // a header line the response must carry, if any
    } cases[] = {
        {"Require: 100rel", offer + "m=audio [media_port] RTP/AVP 8\na=rtpmap:8 PCMA/8000", "420",
         "SIP/2.0 420 Bad Extension", "Unsupported: 100rel"},
        {"Subject: bad", "v=0\nthis is no session description", "400", "SIP/2.0 400 Bad SDP",
         "Warning: 399 127.0.0.1 \"Bad SDP\""},
        {"Subject: no media", offer, "400", "SIP/2.0 400 Missing media in SDP", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusLine.toStdString());
        CallRig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startCalling("uac-invite-refused.xml", 1,
                                     {{"EXTRA", c.extra}, {"BODY", c.body}, {"CODE", c.code}}));
        EXPECT_EQ(rig.waitPeer(), 0);
        const QStringList sent = rig.sent();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].section("\r\n", 0, 0), c.statusLine);
        if (!c.header.isEmpty()) {
            EXPECT_TRUE(sent[0].contains("\r\n" + c.header + "\r\n")) << sent[0].toStdString();
        }
        EXPECT_EQ(rig.incoming.load(), -1);
        EXPECT_TRUE(rig.reports.all().isEmpty());
        EXPECT_EQ(UserAgent::instance()->callCount(), 0);
    }
}

} // namespace
