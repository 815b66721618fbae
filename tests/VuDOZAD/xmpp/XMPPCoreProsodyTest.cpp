// SPDX-License-Identifier: GPL-3.0-or-later
// The presence session against a real prosody on loopback.
#include "ConnectionWait.h"
#include "SessionRecorder.h"
#include "VuDOZAD/XMPPCore.h"
#include "VuDOZAD/xmpp/StropheClient.h"
#include "support/LogCapture.h"
#include "support/PollSleep.h"
#include "support/ProsodyServer.h"

#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kNumber = QStringLiteral("13800000000");
const QString kPassword = QStringLiteral("5D7845AC6EE7CFFFAFC5FE5F35CF666D"); // MD5 of secret123
const QString kOtherNumber = QStringLiteral("13900000000");
const QString kOtherPassword = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kFullJid = QStringLiteral("13800000000@im.test/IOS-Pelmora");
const QString kAvailable = QStringLiteral("<presence type='available'/>");
const QString kUnavailable = QStringLiteral("<presence type='unavailable'/>");
const QString kLogout = QStringLiteral("<presence type='logout'/>");
const QString kStreamEnd = QStringLiteral("</stream:stream>");
const QString kStartTls = QStringLiteral("<starttls");
constexpr int kReconnectIntervalMs = 300;

ProsodyServer* server = nullptr;

XMPPConfig configFor(const ProsodyServer& peer) {
    XMPPConfig config;
    config.domain = QString::fromLatin1(ProsodyServer::kDomain);
    config.host = QStringLiteral("127.0.0.1");
    config.port = peer.port();
    config.caFile = peer.caFile();
    config.pingInterval = 0.3;
    config.pingTimeout = 0.2;
    config.reconnectDelay = 0.2;
    config.reconnectInterval = kReconnectIntervalMs / 1000.0;
    return config;
}

// A session with its recorder, detached before either goes.
struct Session {
    explicit Session(const XMPPConfig& config) : core(std::make_unique<XMPPCore>(config)) {
        recorder.attach(*core);
    }
    ~Session() {
        recorder.detach(*core);
        core.reset();
    }
    bool waitOnline() const {
        return waitUntil([this] { return core->isOnline() && recorder.countSent(kAvailable) > 0; },
                         kConnectionWaitMs);
    }

    SessionRecorder recorder;
    std::unique_ptr<XMPPCore> core;
};

// Index of the first sent stanza containing `part`, -1 when none.
qsizetype indexOfSent(const QStringList& sent, const QString& part) {
    for (qsizetype i = 0; i < sent.size(); ++i)
        if (sent[i].contains(part))
            return i;
    return -1;
}

} // namespace

class XMPPCoreProsodyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new ProsodyServer;
        ASSERT_TRUE(server->start());
        ASSERT_TRUE(server->registerUser(kNumber, kPassword));
        ASSERT_TRUE(server->registerUser(kOtherNumber, kOtherPassword));
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_NE(server, nullptr); }
};

TEST_F(XMPPCoreProsodyTest, LoginAnnouncesAvailableOnceAndPingsComeBackAsResults) {
    Session session(configFor(*server));
    EXPECT_TRUE(session.core->loginSync(kNumber, kPassword));
    ASSERT_TRUE(session.waitOnline());
    // Two ping rounds later, still one announcement.
    ASSERT_TRUE(waitUntil([&] { return session.recorder.countReceived("ping-2") > 0; }));
    EXPECT_EQ(session.recorder.countSent(kAvailable), 1);
    const QStringList received = session.recorder.received();
    const QRegularExpression pong(QStringLiteral("<iq[^>]*id=[\"']ping-1[\"']"));
    const auto answer = std::find_if(received.begin(), received.end(),
                                     [&](const QString& s) { return pong.match(s).hasMatch(); });
    ASSERT_NE(answer, received.end());
    EXPECT_TRUE(answer->contains(QStringLiteral("type=\"result\"")) ||
                answer->contains(QStringLiteral("type='result'")))
        << qPrintable(*answer);
    EXPECT_TRUE(session.core->isOnline());
}

TEST_F(XMPPCoreProsodyTest, WrongPasswordFailsOnceAndKeepsSecretsOutOfTheLog) {
    const QString wrong = QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    LogCapture log;
    {
        Session session(configFor(*server));
        session.core->loginSync(kNumber, wrong);
        ASSERT_TRUE(
            waitUntil([&] { return log.contains(QStringLiteral("authentication refused")); },
                      kConnectionWaitMs));
        QThread::msleep(3 * kReconnectIntervalMs);
        EXPECT_EQ(session.recorder.countSent(kStartTls), 1) << "no further connection attempt";
        EXPECT_FALSE(session.core->isOnline());
        EXPECT_EQ(session.recorder.countSent(kAvailable), 0);
    }
    log.expectNeverContains(wrong);
    const QRegularExpression payload(
        QStringLiteral("<(auth|response|challenge|success)\\b[^>]*(?<!/)>(?!…)[^<]"));
    for (const QString& line : log.lines())
        EXPECT_FALSE(payload.match(line).hasMatch()) << qPrintable(line);
}

TEST_F(XMPPCoreProsodyTest, SecondLoginWithTheSameJidKicksTheFirstOnceWithoutKickingBack) {
    Session first(configFor(*server));
    Session second(configFor(*server));
    first.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(first.waitOnline());
    second.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(second.waitOnline());
    ASSERT_TRUE(waitUntil([&] { return first.recorder.kicks() > 0; }));
    EXPECT_FALSE(first.core->isOnline());

    QThread::msleep(3 * kReconnectIntervalMs);
    EXPECT_EQ(first.recorder.kicks(), 1);
    EXPECT_EQ(first.recorder.engineLogouts(), 1);
    EXPECT_EQ(first.recorder.kickThread(), QStringLiteral("xmppCore"));
    EXPECT_EQ(first.recorder.countSent(kStartTls), 1) << "the kicked session never reconnects";
    EXPECT_TRUE(second.core->isOnline());
    EXPECT_EQ(second.recorder.kicks(), 0);
}

TEST_F(XMPPCoreProsodyTest, LogoutSendsLogoutThenUnavailableThenClosesTheStream) {
    Session session(configFor(*server));
    session.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(session.waitOnline());
    session.core->logoutSync();
    EXPECT_FALSE(session.core->isOnline());
    ASSERT_TRUE(waitUntil([&] { return session.recorder.countSent(kStreamEnd) > 0; }));
    const QStringList sent = session.recorder.sent();
    const qsizetype logout = indexOfSent(sent, kLogout);
    const qsizetype unavailable = indexOfSent(sent, kUnavailable);
    ASSERT_GE(logout, 0);
    EXPECT_LT(logout, unavailable);
    EXPECT_LT(unavailable, indexOfSent(sent, kStreamEnd));
    QThread::msleep(2 * kReconnectIntervalMs);
    EXPECT_EQ(session.recorder.countSent(kStartTls), 1) << "a logout disarms the reconnect";
}

// The engine's go-away (going to the background): "unavailable", then the stream closes, with
// no "logout" and no reconnection afterwards.
TEST_F(XMPPCoreProsodyTest, GoAwaySendsUnavailableThenClosesTheStreamAndStaysAway) {
    Session session(configFor(*server));
    session.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(session.waitOnline());
    session.core->goAwaySync();
    EXPECT_FALSE(session.core->isOnline());
    ASSERT_TRUE(waitUntil([&] { return session.recorder.countSent(kStreamEnd) > 0; }));
    const QStringList sent = session.recorder.sent();
    const qsizetype unavailable = indexOfSent(sent, kUnavailable);
    ASSERT_GE(unavailable, 0);
    EXPECT_LT(unavailable, indexOfSent(sent, kStreamEnd));
    EXPECT_EQ(session.recorder.countSent(kUnavailable), 1);
    EXPECT_EQ(session.recorder.countSent(kLogout), 0);

    QThread::msleep(3 * kReconnectIntervalMs);
    EXPECT_EQ(session.recorder.countSent(kStartTls), 1) << "a go-away disarms the reconnect";
    EXPECT_EQ(session.recorder.countSent(kAvailable), 1);
    EXPECT_FALSE(session.core->isOnline());
    EXPECT_EQ(session.recorder.kicks(), 0);
}

// With the connection idle and the next ping far off, the XMPP thread sleeps; a go-away posted
// then goes out at once, and prosody's closing of the stream answers it.
TEST_F(XMPPCoreProsodyTest, APresencePostedWhileTheSessionSleepsLeavesAtOnce) {
    XMPPConfig config = configFor(*server);
    config.pingInterval = 600; // the thread's wait, far beyond the limits below
    Session session(config);
    session.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(session.waitOnline());
    const pid_t xmppThread = threadNamed("xmppCore");
    ASSERT_NE(xmppThread, 0);
    ASSERT_TRUE(waitUntilAsleepInPoll(xmppThread));

    session.core->goAwaySync();
    EXPECT_TRUE(waitUntil([&] { return session.recorder.countSent(kUnavailable) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return session.recorder.countReceived(kStreamEnd) > 0; }));
}

TEST_F(XMPPCoreProsodyTest, LogoutWhileConnectingSendsNoPresenceEver) {
    Session session(configFor(*server));
    session.core->loginSync(kNumber, kPassword);
    session.core->logoutSync();
    EXPECT_FALSE(session.core->isOnline());
    QThread::msleep(3 * kReconnectIntervalMs);
    EXPECT_EQ(session.recorder.countSent(QStringLiteral("<presence")), 0);
    EXPECT_FALSE(session.core->isOnline());
}

TEST_F(XMPPCoreProsodyTest, LoginAgainKeepsTheStreamForTheSameIdentityAndSwitchesForAnother) {
    Session session(configFor(*server));
    session.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(session.waitOnline());
    session.core->loginSync(kNumber, kPassword);
    EXPECT_TRUE(session.core->isOnline());
    EXPECT_EQ(session.recorder.countSent(kStartTls), 1);
    EXPECT_EQ(session.recorder.countSent(QStringLiteral("<presence")), 1);

    session.core->loginSync(kOtherNumber, kOtherPassword);
    ASSERT_TRUE(
        waitUntil([&] { return session.recorder.countSent(kAvailable) == 2; }, kConnectionWaitMs));
    EXPECT_TRUE(session.core->isOnline());
    EXPECT_EQ(session.recorder.countSent(kUnavailable), 1);
    EXPECT_EQ(session.recorder.countReceived(
                  QStringLiteral("<jid>13900000000@im.test/IOS-Pelmora</jid>")),
              1)
        << "bound as the new JID";
}

TEST_F(XMPPCoreProsodyTest, EveryIqGetOrSetFromAnotherClientGetsOneReply) {
    Session session(configFor(*server));
    session.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(session.waitOnline());

    StropheClient other;
    ASSERT_TRUE(other.connect(kOtherNumber + QStringLiteral("@im.test/probe"), kOtherPassword,
                              QStringLiteral("127.0.0.1"), server->port(), server->caFile()));
    ASSERT_TRUE(other.runUntil([&] { return other.isConnected(); }, kConnectionWaitMs));
    const QString to = QStringLiteral(" to='%1'").arg(kFullJid);
    other.send("<iq type='get' id='p1'" + to + "><ping xmlns='urn:xmpp:ping'/></iq>");
    other.send("<iq type='get' id='v1'" + to + "><query xmlns='jabber:iq:version'/></iq>");
    other.send("<iq type='get' id='u1'" + to + "><thing xmlns='urn:example:unknown'/></iq>");
    other.send("<iq type='result' id='r1'" + to + "/>");
    other.send("<iq type='get' id='p2'" + to + "><ping xmlns='urn:xmpp:ping'/></iq>");

    const auto reply = [&](const QString& id) {
        const QRegularExpression pattern(
            QStringLiteral("<iq[^>]*id=\"%1\"").arg(QRegularExpression::escape(id)));
        QStringList replies;
        for (const QString& stanza : other.received())
            if (pattern.match(stanza).hasMatch())
                replies.append(stanza);
        return replies;
    };
    ASSERT_TRUE(other.runUntil([&] { return !reply(QStringLiteral("p2")).isEmpty(); }, 5000));
    struct Case {
        const char* id;
        const char* type;
    };
    for (const Case& c :
         {Case{"p1", "result"}, Case{"v1", "error"}, Case{"u1", "error"}, Case{"p2", "result"}}) {
        const QStringList replies = reply(QString::fromLatin1(c.id));
        ASSERT_EQ(replies.size(), 1) << c.id;
        EXPECT_TRUE(replies[0].contains(QStringLiteral("type=\"%1\"").arg(c.type)))
            << c.id << ": " << qPrintable(replies[0]);
        if (QByteArray(c.type) == "error") {
            EXPECT_TRUE(replies[0].contains(QStringLiteral("<service-unavailable")))
                << qPrintable(replies[0]);
        }
    }
    EXPECT_TRUE(reply(QStringLiteral("r1")).isEmpty()) << "a result is never answered";
}

TEST_F(XMPPCoreProsodyTest, ServerRestartReconnectsAndAnnouncesAgain) {
    Session session(configFor(*server));
    session.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(session.waitOnline());
    ASSERT_TRUE(server->stop());
    ASSERT_TRUE(waitUntil([&] { return !session.core->isOnline(); }));
    ASSERT_TRUE(server->restart());
    ASSERT_TRUE(
        waitUntil([&] { return session.recorder.countSent(kAvailable) == 2; }, kConnectionWaitMs));
    EXPECT_TRUE(session.core->isOnline());
}

TEST_F(XMPPCoreProsodyTest, UntrustedCertificateIsRefusedBeforeAuthentication) {
    ProsodyServer otherName(QStringLiteral("other.test"));
    ASSERT_TRUE(otherName.start());
    XMPPConfig systemStore = configFor(*server);
    systemStore.caFile.clear();
    struct Case {
        const char* name;
        XMPPConfig config;
    };
    for (const Case& c : {Case{"CA not trusted", systemStore},
                          Case{"certificate for another name", configFor(otherName)}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Session session(c.config);
        session.core->loginSync(kNumber, kPassword);
        ASSERT_TRUE(
            waitUntil([&] { return log.contains(QStringLiteral("server certificate refused")); },
                      kConnectionWaitMs));
        QThread::msleep(kReconnectIntervalMs);
        EXPECT_EQ(session.recorder.countSent(QStringLiteral("<auth")), 0);
        EXPECT_FALSE(session.core->isOnline());
    }
}

TEST_F(XMPPCoreProsodyTest, OptionalTlsStillUsesStartTlsWhenTheServerOffersIt) {
    XMPPConfig config = configFor(*server);
    config.tlsPolicy = XMPPConfig::TLSPolicy::Optional;
    Session session(config);
    session.core->loginSync(kNumber, kPassword);
    ASSERT_TRUE(session.waitOnline());
    EXPECT_EQ(session.recorder.countSent(kStartTls), 1);
    EXPECT_EQ(session.recorder.countSent(kAvailable), 1);
}

TEST_F(XMPPCoreProsodyTest, OptionalTlsLogsInWithScramWhereTheServerHasNoTls) {
    // The library holds a stand-in password until its SCRAM <auth/> has gone: the proof that
    // follows must be made with the real one, and a wrong one is still refused.
    ProsodyServer clear;
    clear.withoutTls();
    ASSERT_TRUE(clear.start());
    ASSERT_TRUE(clear.registerUser(kNumber, kPassword));
    XMPPConfig config = configFor(clear);
    config.tlsPolicy = XMPPConfig::TLSPolicy::Optional;
    {
        LogCapture log;
        Session session(config);
        session.core->loginSync(kNumber, kPassword);
        ASSERT_TRUE(session.waitOnline());
        EXPECT_EQ(session.recorder.countSent(kStartTls), 0);
        EXPECT_EQ(session.recorder.countSent(QStringLiteral("mechanism=\"SCRAM-SHA-1\"")), 1);
        EXPECT_EQ(session.recorder.countSent(QStringLiteral("PLAIN")), 0);
        log.expectNeverContains(kPassword);
    }
    LogCapture log;
    Session session(config);
    session.core->loginSync(kNumber, kOtherPassword);
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("authentication refused")); },
                          kConnectionWaitMs));
    EXPECT_FALSE(session.core->isOnline());
}

TEST_F(XMPPCoreProsodyTest, UnusableLoginInputNeverConnects) {
    struct Case {
        const char* name;
        QString number;
        QString caFile;
        const char* warning;
    };
    for (const Case& c :
         {Case{"number with a space", QStringLiteral("138 00"), server->caFile(), "number"},
          Case{"unreadable CA file", kNumber, QStringLiteral("/nonexistent/ca.crt"),
               "cannot be read"}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        XMPPConfig config = configFor(*server);
        config.caFile = c.caFile;
        {
            Session session(config);
            EXPECT_TRUE(session.core->loginSync(c.number, kPassword));
            EXPECT_FALSE(session.core->isOnline());
            QThread::msleep(kReconnectIntervalMs);
            EXPECT_EQ(session.recorder.countSent(QStringLiteral("<stream:stream")), 0);
        }
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.warning)));
        log.expectNeverContains(kPassword);
    }
}
