// SPDX-License-Identifier: GPL-3.0-or-later
// The session against the real peers: a login elsewhere kicks the user through the XMPP
// server; a refused registration makes a call end with the not-registered alert until the
// user tries again; a number the stack refuses closes the call screen without an alert, and
// dialled text travels escaped.
#include "E2ETest.h"

#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "VuDOZAD/XMPPCore.h"
#include "e2e/support/WaitFor.h"
#include "support/ErrorRecorder.h"

#include <QJsonArray>

class Session : public E2ETest {};

TEST_F(Session, ALoginElsewhereKicksTheUserOutForGood) {
    ASSERT_TRUE(loggedIn());
    ASSERT_TRUE(env->kick());

    ASSERT_STEP(user->waitAlert(QStringLiteral("您的ZOdu账号已在其它地方登录，请注意账号安全。"
                                               "如果这不是您的操作，建议重置密码。")));
    EXPECT_TRUE(waitFor(
        [&] { return sip->status().value("unregisters").toArray().contains(run->demoNumber()); },
        5000));
    ASSERT_STEP(user->tapAlertButton(QStringLiteral("确定")));
    EXPECT_TRUE(waitFor(
        [&] {
            LoginViewController* login = LoginViewController::share();
            return login && user->frontScreen() == login;
        },
        DialerUser::kStepMs));
    EXPECT_FALSE(UConfig::hasUserInfo());
    // Disarmed: neither the XMPP session nor the registration comes back by itself.
    const int registers = sip->status().value("registers").toArray().size();
    const int sessions = prosodySessions(); // the dialer's and the kick client's
    EXPECT_EQ(sessions, 2);
    runEventsFor(10000);
    EXPECT_EQ(prosodySessions(), sessions);
    EXPECT_FALSE(XMPPCore::sharedInstance().isOnline());
    EXPECT_EQ(sip->status().value("registers").toArray().size(), registers);
    EXPECT_TRUE(sip->status().value("bindings").toArray().isEmpty());
}

// A launch with the stored account shows home at once; the server refuses its registration.
TEST_F(Session, NotRegisteredEndsTheCallWithTheAlertUntilTheUserTriesAgain) {
    ASSERT_TRUE(prepareApp({.storedAccount = true}));
    ASSERT_TRUE(sip->send({{"cmd", "reject_register"}, {"code", 503}}).value("ok").toBool());
    launchApp();
    ASSERT_TRUE(waitFor([&] { return !sip->status().value("registers").toArray().isEmpty(); },
                        DialerUser::kStepMs));
    ASSERT_TRUE(user->isHome());
    EXPECT_FALSE(app->delegate().isLoginOK());
    // The first reachability report comes a moment after the launch.
    ASSERT_TRUE(waitFor([&] { return app->delegate().isNetReachable(); }, DialerUser::kStepMs));

    ASSERT_STEP(user->takeDailyGift()); // the reward request needs no registration
    ASSERT_STEP(user->dial(QStringLiteral("13900000001")));
    ASSERT_STEP(user->waitAlert(QStringLiteral("由于网络原因应用已掉线，请重新登录")));
    EXPECT_EQ(requests("INVITE"), 0);
    ASSERT_TRUE(sip->send({{"cmd", "accept_register"}}).value("ok").toBool());
    ASSERT_STEP(user->tapAlertButton(QStringLiteral("尝试登录")));
    ASSERT_STEP(user->waitRegistered());
    // The server's record can trail the engine's report on a loaded machine: wait for it.
    QJsonArray bindings;
    EXPECT_TRUE(waitFor(
        [&] {
            bindings = sip->status().value("bindings").toArray();
            return bindings.size() == 1;
        },
        DialerUser::kStepMs));
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_EQ(bindings.at(0).toObject().value("user").toString(), run->demoNumber());
    ASSERT_STEP(user->waitCallScreenGone());
}

TEST_F(Session, DialledTextIsEscapedAndANumberTheStackRefusesClosesTheScreenQuietly) {
    ASSERT_TRUE(loggedIn());
    const ErrorRecorder stackErrors;
    const QString number = QString(300, QLatin1Char('8'));
    ASSERT_STEP(user->openDialPad());
    ASSERT_STEP(user->pasteOnDialPad(number));
    ASSERT_STEP(user->pressDial());
    ASSERT_STEP(user->waitCallScreenGone());
    EXPECT_EQ(DialerUser::topAlert(), nullptr);
    EXPECT_EQ(requests("INVITE"), 0);
    const QList<ZLCall> calls = storedCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().address, number);
    EXPECT_EQ(calls.first().duration, 0u);
    const QList<ErrorRecorder::Entry> errors = stackErrors.entries();
    EXPECT_TRUE(std::any_of(errors.cbegin(), errors.cend(), [](const ErrorRecorder::Entry& e) {
        return e.title == QStringLiteral("Invalid URL");
    }));

    // A "#" typed on the pad travels escaped in the user part and reaches the server intact.
    ASSERT_STEP(user->dial(QStringLiteral("#13900000001")));
    ASSERT_STEP(user->waitTalking());
    ASSERT_STEP(user->hangUp());
    ASSERT_STEP(user->waitCallScreenGone());
    EXPECT_EQ(lastCall().value("to").toString(), QStringLiteral("#13900000001"));
}
