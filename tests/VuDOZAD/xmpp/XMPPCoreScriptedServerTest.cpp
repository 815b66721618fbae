// SPDX-License-Identifier: GPL-3.0-or-later
// The presence session against a small scripted server, for stream errors and stream features
// that a real server does not produce on demand.
#include "ConnectionWait.h"
#include "SessionRecorder.h"
#include "VuDOZAD/XMPPCore.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"
#include "support/TestCertificates.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kNumber = QStringLiteral("13800000000");
const QString kPassword = QStringLiteral("5D7845AC6EE7CFFFAFC5FE5F35CF666D");
const QString kAvailable = QStringLiteral("<presence type='available'/>");
constexpr int kReconnectIntervalMs = 300;

} // namespace

class XMPPCoreScriptedServerTest : public ::testing::Test {
protected:
    // Starts the scripted server in `mode`; the session's configuration points at it.
    void startServer(const QString& mode) {
        const quint16 port = freePort(QHostAddress::LocalHost, Transport::Tcp);
        ASSERT_NE(port, 0);
        server_ = std::make_unique<PeerProcess>(QStringLiteral(DK_XMPP_SCRIPTED_SERVER),
                                                QStringList{"--port", QString::number(port),
                                                            "--cert", "certs/server.crt", "--key",
                                                            "certs/server.key", "--mode", mode});
        const QString certs = server_->workDir() + QStringLiteral("/certs");
        ASSERT_TRUE(makeTestCertificates(certs, QStringLiteral("im.test")));
        ASSERT_TRUE(server_->start());
        ASSERT_TRUE(server_->waitForListening(QHostAddress::LocalHost, port, Transport::Tcp));
        config_.domain = QStringLiteral("im.test");
        config_.host = QStringLiteral("127.0.0.1");
        config_.port = port;
        config_.caFile = certs + QStringLiteral("/ca.crt");
        config_.reconnectDelay = 0.2;
        config_.reconnectInterval = kReconnectIntervalMs / 1000.0;
    }
    void startSession() {
        session_ = std::make_unique<XMPPCore>(config_);
        recorder_ = std::make_unique<SessionRecorder>();
        recorder_->attach(*session_);
        session_->loginSync(kNumber, kPassword);
    }
    void TearDown() override {
        if (session_)
            recorder_->detach(*session_);
        session_.reset();
        recorder_.reset();
        server_.reset();
    }

    XMPPConfig config_;
    std::unique_ptr<SessionRecorder> recorder_;
    std::unique_ptr<PeerProcess> server_;
    std::unique_ptr<XMPPCore> session_;
};

TEST_F(XMPPCoreScriptedServerTest, OnlyAConflictInTheStreamsNamespaceKicksOtherEndsAreDrops) {
    struct Case {
        const char* mode;
        int kicks;
    };
    for (const Case& c :
         {Case{"conflict-unprefixed", 1}, Case{"conflict-foreign", 0}, Case{"malformed-xml", 0}}) {
        SCOPED_TRACE(c.mode);
        startServer(QString::fromLatin1(c.mode));
        startSession();
        ASSERT_TRUE(
            waitUntil([&] { return server_->output().contains("sending the stream error"); },
                      kConnectionWaitMs));
        // A kick ends it; anything else is a drop that the session reconnects after.
        if (c.kicks == 0) {
            ASSERT_TRUE(waitUntil([&] { return recorder_->countSent(kAvailable) >= 2; },
                                  kConnectionWaitMs));
        } else {
            QThread::msleep(3 * kReconnectIntervalMs);
            EXPECT_EQ(recorder_->countSent(kAvailable), 1) << "no reconnect after a kick";
        }
        EXPECT_EQ(recorder_->kicks(), c.kicks);
        EXPECT_EQ(recorder_->engineLogouts(), c.kicks);
        TearDown();
    }
}

TEST_F(XMPPCoreScriptedServerTest, PlainWithoutTlsIsNeverUsed) {
    struct Case {
        XMPPConfig::TLSPolicy policy;
        const char* warning;
    };
    for (const Case& c :
         {Case{XMPPConfig::TLSPolicy::Required, "TLS"},
          Case{XMPPConfig::TLSPolicy::Optional, "server offers only PLAIN without TLS"}}) {
        SCOPED_TRACE(c.warning);
        LogCapture log;
        startServer(QStringLiteral("plain-without-tls"));
        config_.tlsPolicy = c.policy;
        startSession();
        ASSERT_TRUE(waitUntil([&] { return log.contains(QString::fromLatin1(c.warning)); },
                              kConnectionWaitMs));
        QThread::msleep(3 * kReconnectIntervalMs);
        EXPECT_EQ(recorder_->countSent(QStringLiteral("<auth")), 0);
        EXPECT_FALSE(session_->isOnline());
        EXPECT_FALSE(server_->output().contains("auth received"));
        TearDown();
    }
}

TEST_F(XMPPCoreScriptedServerTest, OptionalTlsUsesAnotherMechanismThanPlainWithoutTls) {
    startServer(QStringLiteral("scram-without-tls"));
    config_.tlsPolicy = XMPPConfig::TLSPolicy::Optional;
    LogCapture log;
    startSession();
    // The server refuses every mechanism, so a fallback to PLAIN would show.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("authentication refused")); },
                          kConnectionWaitMs));
    EXPECT_EQ(recorder_->countSent(QStringLiteral("<auth")), 1);
    EXPECT_EQ(recorder_->countSent(QStringLiteral("PLAIN")), 0);
    EXPECT_TRUE(server_->output().contains("SCRAM-SHA-1"));
    EXPECT_FALSE(server_->output().contains("PLAIN"));
}

TEST_F(XMPPCoreScriptedServerTest, TheLoginIsHeldToWhatTheProbeSaw) {
    // The server shows more on the probe than it offers to the login that follows; the login
    // refuses PLAIN without TLS before anything is written, whatever the library queued.
    for (const char* mode : {"starttls-then-plain", "scram-then-plain"}) {
        SCOPED_TRACE(mode);
        LogCapture log;
        startServer(QString::fromLatin1(mode));
        config_.tlsPolicy = XMPPConfig::TLSPolicy::Optional;
        startSession();
        ASSERT_TRUE(waitUntil([&] { return server_->output().contains("connection 2"); },
                              kConnectionWaitMs));
        ASSERT_TRUE(waitUntil(
            [&] { return log.contains(QStringLiteral("server offers only PLAIN without TLS")); },
            kConnectionWaitMs));
        QThread::msleep(3 * kReconnectIntervalMs);
        EXPECT_FALSE(server_->output().contains("auth received"))
            << server_->output().toStdString();
        EXPECT_FALSE(session_->isOnline());
        log.expectNeverContains(kPassword);
        TearDown();
    }
}

TEST_F(XMPPCoreScriptedServerTest, NoCredentialLeavesWithoutTlsBesideAnyOtherMechanism) {
    // PLAIN beside names the library does not use instead of it, or a second <mechanisms/>
    // the library never reads: on every connection (the probe refuses the offer), and after a
    // probe that saw SCRAM (the login's own send is refused).
    const char* const offers[] = {"plain-x-foo",    "plain-login",    "plain-anonymous",
                                  "plain-external", "plain-x-oauth2", "two-mechanisms"};
    for (const bool probeSawScram : {false, true}) {
        for (const char* offer : offers) {
            const QString mode = probeSawScram
                                     ? QStringLiteral("scram-then-") + QLatin1String(offer)
                                     : QLatin1String(offer) + QStringLiteral("-without-tls");
            SCOPED_TRACE(mode.toStdString());
            LogCapture log;
            startServer(mode);
            config_.tlsPolicy = XMPPConfig::TLSPolicy::Optional;
            startSession();
            ASSERT_TRUE(waitUntil(
                [&] {
                    return log.contains(QStringLiteral("server offers only PLAIN without TLS"));
                },
                kConnectionWaitMs));
            const QByteArray lastClosed =
                probeSawScram ? "connection 2 closed" : "connection 1 closed";
            ASSERT_TRUE(waitUntil([&] { return server_->output().contains(lastClosed); },
                                  kConnectionWaitMs));
            EXPECT_FALSE(server_->output().contains("auth received"))
                << server_->output().toStdString();
            EXPECT_FALSE(session_->isOnline());
            log.expectNeverContains(kPassword);
            TearDown();
        }
    }
}
