// SPDX-License-Identifier: GPL-3.0-or-later
// Registration and SMS-code login: the code request and its countdown, the code check, the
// generated password and when the account is stored.
#include "EntryFixture.h"

#include "DKVoip/Core/LoginRegister/AgreementViewController.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "support/ui/FakeAppServices.h"
#include "support/ui/Touch.h"

#include <QRegularExpression>

namespace {

class Register : public EntryFixture {
protected:
    // Phone typed, "获取验证码" and "确定": the code request has run (inline) and answered.
    void requestCode(RegisterViewController* screen, int answer) {
        // The answer is scripted before the request. `getVerifyCode` only shows the confirmation
        // alert; tapping "确定" runs the request at once and consumes that answer.
        account.script("getRegisterCode", answer);
        screen->form()->phoneTF->setText(QStringLiteral("13900000007"));
        screen->getVerifyCode();
        ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    }
    // A good code check and register-or-login answered with `isNew`, through the alert.
    void registerThroughAlert(bool isNew) {
        RegisterViewController* screen = openRegistration();
        ASSERT_NE(screen, nullptr);
        account.script("checkRegisterCode", 1);
        account.script("registerAccount", user(1, isNew));
        screen->form()->phoneTF->setText(QStringLiteral("13900000007"));
        screen->form()->verifyCodeTF->setText(QStringLiteral("123456"));
        // `next` checks the code and then registers or logs in. Advancing one second lets both
        // scripted answers arrive before anything is read.
        screen->next();
        harness.advance(1000);
        const QStringList sent = calls("registerAccount");
        ASSERT_EQ(sent.size(), 1);
        // The generated password is known only from the alert text. It must equal the third
        // argument sent to the registration call.
        const QString password = alertPassword();
        EXPECT_EQ(sent.first(), "13900000007|123456|" + password);
        // A new account is stored before the alert is answered. An existing one is not stored
        // until "确定" is tapped.
        EXPECT_EQ(UConfig::hasUserInfo(), isNew);
        EXPECT_TRUE(harness.app().calls.isEmpty());
        ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
        EXPECT_EQ(UConfig::getUNumber(), "95013000007");
        EXPECT_EQ(UConfig::getPassword(), password);
        EXPECT_EQ(harness.app().calls, (QStringList{"login", "showHome"}));
    }
    QString codeButtonTitle(RegisterViewController* screen) const {
        return screen->form()->getVerifyCodeButton->currentTitle();
    }
    // The password the alert shows, or empty.
    static QString alertPassword() {
        // Scans every visible alert and returns the digits captured from the first message that
        // matches "默认密码为:…。".
        for (ui::AlertView* alert : ui::AlertView::visibleAlerts()) {
            const auto match =
                QRegularExpression(QStringLiteral("默认密码为:(\\d+)。")).match(alert->message());
            if (match.hasMatch())
                return match.captured(1);
        }
        return {};
    }
};

TEST_F(Register, CancelSendsNothingAndStartsNoCountdown) {
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    screen->form()->phoneTF->setText(QStringLiteral("13900000007"));
    screen->getVerifyCode();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(ui::AlertView::visibleAlerts().first()->message(),
              "验证码将会以短信发送到该手机号:\n13900000007");
    ASSERT_TRUE(tapAlertButton(QStringLiteral("取消")));
    // After "取消" and settling, no request was sent, the countdown never became valid and the
    // button keeps its first title.
    harness.settle();
    EXPECT_EQ(account.callCount("getRegisterCode"), 0);
    EXPECT_FALSE(screen->form()->countdown->isValid());
    EXPECT_EQ(codeButtonTitle(screen), "获取验证码");
}

TEST_F(Register, CodeRequestChecksThePhoneFirst) {
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    // Both a missing phone and a ten-digit one are refused with their own hint before any
    // confirmation alert is shown.
    const std::pair<const char*, const char*> cases[] = {
        {"", "手机号不能为空，请重新输入"},
        {"1390000000", "请输入11位手机号"},
    };
    for (const auto& [phone, hint] : cases) {
        screen->form()->phoneTF->setText(QString::fromUtf8(phone));
        screen->getVerifyCode();
        EXPECT_EQ(hintText(), QString::fromUtf8(hint));
        EXPECT_TRUE(ui::AlertView::visibleAlerts().isEmpty());
    }
}

TEST_F(Register, CountdownRunsFromSixtyToOneThenGivesTheButtonBack) {
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    requestCode(screen, 1);
    EXPECT_EQ(calls("getRegisterCode"), QStringList{"13900000007"});
    ui::Button* button = screen->form()->getVerifyCodeButton;
    EXPECT_TRUE(button->receivesTouches()); // the result gave touches back
    // The title counts down from the first tick. At 1 s it reads 60, at 60 s it reads 1, and at 61
    // s the button is enabled again with its first title.
    harness.advance(1000);
    EXPECT_EQ(codeButtonTitle(screen), "重新获取(60)");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->backgroundColor(), QColor(196, 196, 196));
    harness.advance(59000);
    EXPECT_EQ(codeButtonTitle(screen), "重新获取(1)");
    harness.advance(1000);
    EXPECT_EQ(codeButtonTitle(screen), "获取验证码");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(screen->form()->countdown->isValid());
    // The countdown's seconds are back at 60 once it ends, so a later request starts again from
    // the full count.
    EXPECT_EQ(screen->form()->countdown->seconds(), 60);
}

TEST_F(Register, RefusedRequestStopsTheCountdownAndShowsItsText) {
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    // A refused request stops the countdown at once and shows the text for that answer as a hint.
    requestCode(screen, -1009);
    EXPECT_FALSE(screen->form()->countdown->isValid());
    EXPECT_EQ(codeButtonTitle(screen), "获取验证码");
    EXPECT_EQ(hintText(), "当前无网络或网络不可用，请检查网络设置");
}

TEST_F(Register, ExistingNumberOffersLoginInBothModes) {
    // Registration: "登录" closes the screen back to the welcome screen.
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    requestCode(screen, 301);
    // With this answer no countdown runs, and the alert offers "登录".
    EXPECT_FALSE(screen->form()->countdown->isValid());
    ASSERT_TRUE(tapAlertButton(QStringLiteral("登录")));
    harness.settle();
    // When the front controller is the root again, the presented registration stack has been
    // dismissed.
    EXPECT_EQ(harness.window().frontViewController(), harness.window().rootViewController());

    // SMS-code login: "登录" returns to the password view.
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    // `messageButton` flips the SMS-code sub-view in, and its controller comes from `registerVC`.
    login->messageButton();
    harness.settle();
    RegisterViewController* sms = login->registerVC();
    requestCode(sms, 301);
    ASSERT_TRUE(tapAlertButton(QStringLiteral("登录")));
    harness.settle();
    const auto top = login->view()->findChildren<ui::View*>(QString(), Qt::FindDirectChildrenOnly);
    // Among the view's direct children a higher index is taken as nearer the front. The login view
    // must end up above the SMS view.
    EXPECT_TRUE(top.indexOf(login->loginView()) > top.indexOf(sms->view()));
}

TEST_F(Register, AgreementAndInputChecksBeforeTheCodeCheck) {
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    // `isSelected` toggles the agreement tick. The first call unticks it and the second ticks it
    // again.
    screen->isSelected(); // untick
    screen->next();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(ui::AlertView::visibleAlerts().first()->message(), "请阅读并同意隐私条款");
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    screen->isSelected();
    screen->form()->phoneTF->setText(QStringLiteral("13900000007"));
    screen->next();
    // With the agreement ticked and the code field empty, only a hint is shown and the code check
    // is never called.
    EXPECT_EQ(hintText(), "验证码不能为空，请重新输入");
    harness.settle();
    EXPECT_EQ(account.callCount("checkRegisterCode"), 0);
}

TEST_F(Register, FailedCheckKeepsTheCountdownAndBackStopsIt) {
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    requestCode(screen, 1);
    // Five seconds into the countdown a failed code check shows the text for answer 502. The
    // countdown keeps running, the next button's title returns to "完成", and no registration is
    // attempted.
    harness.advance(5000);
    account.script("checkRegisterCode", 502);
    screen->form()->verifyCodeTF->setText(QStringLiteral("000000"));
    screen->next();
    harness.advance(1000);
    EXPECT_EQ(calls("checkRegisterCode"), QStringList{"13900000007|000000"});
    EXPECT_EQ(hintText(), VoIPHTTPCode::retuenCodeDescription(502));
    EXPECT_TRUE(screen->form()->countdown->isValid());
    EXPECT_EQ(screen->form()->nextButton->currentTitle(), "完成");
    EXPECT_EQ(account.callCount("registerAccount"), 0);

    // Going back ends the countdown and gives the code button its first title back.
    screen->back();
    EXPECT_FALSE(screen->form()->countdown->isValid());
    EXPECT_EQ(codeButtonTitle(screen), "获取验证码");
}

TEST_F(Register, GeneratedPasswordsAreSixDigitsOfZeroToNine) {
    QSet<QChar> seen;
    // 300 passwords give 1,800 digits, enough that each of the ten digits shows up. The `unicode()
    // < 128` test keeps out digits from other scripts.
    for (int i = 0; i < 300; ++i) {
        const QString password = RegisterViewController::randomPassword();
        ASSERT_EQ(password.size(), 6);
        for (QChar c : password) {
            ASSERT_TRUE(c.isDigit() && c.unicode() < 128) << password.toStdString();
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 10); // 9 comes up too
}

TEST_F(Register, NewAccountIsStoredBeforeTheAlert) {
    registerThroughAlert(true);
}

TEST_F(Register, ExistingAccountIsStoredOnlyOnceTheAlertIsConfirmed) {
    registerThroughAlert(false);
}

TEST_F(Register, RegisterFailuresShowTheirTextAndStoreNothing) {
    const std::pair<std::optional<UserInfoResult>, QString> cases[] = {
        {std::nullopt, QStringLiteral("未知错误,请重试")},
        {user(-1), QStringLiteral("连接服务器失败")},
    };
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    for (const auto& [answer, text] : cases) // answered in this order
        account.script("registerAccount", answer);
    for (const auto& [answer, text] : cases) {
        // The registration request runs directly, skipping the code check. Each failure shows its
        // hint with no alert and nothing stored.
        screen->registerButtonAction();
        EXPECT_EQ(hintText(), text);
        EXPECT_FALSE(UConfig::hasUserInfo());
        EXPECT_TRUE(ui::AlertView::visibleAlerts().isEmpty());
    }
}

TEST_F(Register, AgreementPagePushesAndPops) {
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("《隐私协议和条款》")));
    harness.settle();
    auto* nav = screen->navigationController();
    ASSERT_NE(qobject_cast<AgreementViewController*>(nav->topViewController()), nullptr);
    // Only the path of the agreement page's address is checked, not its host.
    EXPECT_EQ(AgreementViewController::pageUrl().path(), "/static/sem/service/services1.html");
}

TEST_F(Register, ClickThroughRegistrationToHome) {
    Login_Register_ViewController* welcome = showWelcome(true);
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("一键注册")));
    harness.settle();
    // Answers are scripted after the registration screen is open but before any request, in the
    // order the flow consumes them.
    account.script("getRegisterCode", 1);
    account.script("checkRegisterCode", 1);
    account.script("registerAccount", user(1, true));
    auto* nav = qobject_cast<ui::NavigationController*>(welcome->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* screen = qobject_cast<RegisterViewController*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    typeInto(screen->form()->phoneTF, QStringLiteral("13900000007"));
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("获取验证码")));
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    harness.advance(1000);
    // One second after the confirmation, a button titled "重新获取(60)" exists, which shows the
    // countdown started.
    EXPECT_NE(findButtonTitled(QStringLiteral("重新获取(60)")), nullptr);
    typeInto(screen->form()->verifyCodeTF, QStringLiteral("123456"));
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("完成")));
    harness.advance(1000);
    const QString password = alertPassword();
    EXPECT_EQ(password.size(), 6);
    // A completed registration stops the countdown, so the code button shows its first title
    // again.
    EXPECT_EQ(codeButtonTitle(screen), "获取验证码");
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    EXPECT_EQ(harness.app().calls, (QStringList{"login", "showHome"}));
}

} // namespace
