// SPDX-License-Identifier: GPL-3.0-or-later
// The password reset in its login and settings variants: step 1's checks, step 2's password
// checks, the reset and the session restart.
#include "EntryFixture.h"

#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/LoginRegister/ForgetInputPWViewController.h"
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "support/ui/FakeAppServices.h"
#include "support/ui/Touch.h"

namespace {

// Tests of the password-reset screens in their login and settings variants, driven through the
// EntryFixture harness and its account fake. openSettingsStep1 puts step 1 at the root of a
// BaseNavigationController. openStep2FromSettings then scripts a passing code check, fills phone
// and code, and calls next(). After the fake clock moves on, step 2 is on top of the stack. Each
// test scripts the account fake's answers before the step that makes the request, advances the
// clock so the answers are handled, and then reads the hint text, recorded calls, UConfig and
// app-service calls.
class Reset : public EntryFixture {
protected:
    // Step 2 pushed from the settings variant of step 1 on a navigation stack.
    // Step 1 as settings pushes it ("手机号验证"), at the root of a navigation stack.
    ForgetPWViewController* openSettingsStep1() {
        auto step1 = std::make_unique<ForgetPWViewController>();
        step1->setTitleStr(QStringLiteral("手机号验证"));
        // The raw pointer is taken before std::move hands ownership to the navigation controller;
        // it stays valid while the window keeps that controller as root.
        ForgetPWViewController* raw = step1.get();
        harness.window().setRootViewController(
            std::make_unique<BaseNavigationController>(std::move(step1)));
        // Settling before returning lets callers read the tip label and title view at once,
        // without any further steps.
        harness.settle();
        return raw;
    }
    ForgetInputPWViewController* openStep2FromSettings() {
        ForgetPWViewController* raw = openSettingsStep1();
        // 1 is the answer the success tests use for a passing request, so next() leads on to step
        // 2.
        account.script("checkOtherCode", 1);
        raw->form()->phoneTF->setText(QStringLiteral("13900000007"));
        raw->form()->verifyCodeTF->setText(QStringLiteral("654321"));
        raw->next();
        // next() does not answer at once: the 1000 ms advance lets the scripted checkOtherCode
        // answer be handled, and settle finishes the push of step 2.
        harness.advance(1000);
        harness.settle();
        // Gives null if step 2 was not pushed, which is why every caller asserts non-null before
        // use.
        return qobject_cast<ForgetInputPWViewController*>(
            raw->navigationController()->topViewController());
    }
    // setText bypasses typing, so the sixteen-character edit stop seen in WelcomeLogin does not
    // apply here; this is how the seventeen-character case reaches done() whole.
    void submit(ForgetInputPWViewController* step2, const QString& password) {
        step2->form()->passwordTextField->setText(password);
        step2->done();
    }
};

// The two-character "密码" gets the Chinese hint and not the length hint, so the length check cannot
// reject it first. "abcdé12" shows that é is not treated as Chinese.
TEST_F(Reset, PasswordChecksComeInOrder) {
    struct Case {
        QString password;
        const char* hint; // null: accepted
    };
    const Case cases[] = {
        {QString(), "密码必须为6～16位"},
        {QStringLiteral("12345"), "密码必须为6～16位"},
        {QStringLiteral("123456"), nullptr},
        {QStringLiteral("abcdefghijklmnop"), nullptr},
        {QStringLiteral("abcdefghijklmnopq"), "密码必须为6～16位"},
        {QStringLiteral("密码"), "密码中不能有中文或者中文字符"},
        {QStringLiteral("abcdef，"), "密码中不能有中文或者中文字符"},
        {QStringLiteral("abcdef\U0001F600"), "密码中不能有中文或者中文字符"},
        {QStringLiteral("abcdé12"), nullptr}, // two-byte forms pass
    };
    ForgetInputPWViewController* step2 = openStep2FromSettings();
    ASSERT_NE(step2, nullptr);
    // The refusal keeps the user on step 2, so all cases run on the one screen.
    account.script("resetPassword", 402);
    account.script("getUserInfo", user(402));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        // Counting from the current total lets each case be judged on its own, whatever earlier
        // cases did.
        const int before = account.callCount("resetPassword");
        submit(step2, c.password);
        // The advance comes before counting, so an accepted password's request has time to be
        // made; an unchanged count then means the input was stopped, not just late.
        harness.advance(1000);
        if (c.hint) {
            EXPECT_EQ(hintText(), QString::fromUtf8(c.hint));
            EXPECT_EQ(account.callCount("resetPassword"), before);
        } else {
            EXPECT_EQ(account.callCount("resetPassword"), before + 1);
        }
        harness.settle();
    }
}

// Step 1 opened from the login screen: an empty phone is stopped at once, but a ten-digit phone
// goes through to the code check. The next button's title is empty while the request runs and
// returns to "下一步" after the answer.
TEST_F(Reset, StepOneChecksOnlyWhatItSays) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    login->forgetPassword();
    harness.settle();
    ForgetPWViewController* step1 = login->forgetPasswordViewController();
    step1->next();
    EXPECT_EQ(hintText(), "手机号不能为空，请重新输入");
    // Ten digits go through to the code check; only the code button checks the length.
    account.script("checkOtherCode", 502);
    step1->form()->phoneTF->setText(QStringLiteral("1390000000"));
    step1->form()->verifyCodeTF->setText(QStringLiteral("111111"));
    step1->next();
    EXPECT_EQ(step1->form()->nextButton->currentTitle(), QString());
    harness.advance(1000);
    // The fake records each call as phone and code joined by "|".
    EXPECT_EQ(calls("checkOtherCode"), QStringList{"1390000000|111111"});
    EXPECT_EQ(hintText(), VoIPHTTPCode::retuenCodeDescription(502));
    EXPECT_EQ(step1->form()->nextButton->currentTitle(), "下一步");

    account.script("getOtherCode", 1);
    step1->form()->phoneTF->setText(QStringLiteral("13900000007"));
    step1->getVerifyCode();
    // The code is only requested once the alert is confirmed; getOtherCode is recorded after
    // tapping "确定".
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    EXPECT_EQ(calls("getOtherCode"), QStringList{"13900000007"});
    harness.advance(3000);
    // Leaving after the code was sent must stop the countdown and put back the button's original
    // title.
    step1->back();
    EXPECT_FALSE(step1->form()->countdown->isValid());
    EXPECT_EQ(step1->form()->getVerifyCodeButton->currentTitle(), "获取验证码");
}

TEST_F(Reset, SettingsVariantLooksLikeAPushedPage) {
    ForgetPWViewController* raw = openSettingsStep1();
    EXPECT_FALSE(raw->tipLabel()->isHidden());
    EXPECT_TRUE(raw->form()->backButton->isHidden());
    // qobject_cast gives null if the title view is not a Label, and the ASSERT then stops the test
    // before the text is read.
    auto* title = qobject_cast<ui::Label*>(raw->navigationItem().titleView.data());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "手机号验证");
}

TEST_F(Reset, SuccessStoresTheAccountAndRestartsTheSessionInBothVariants) {
    // Settings variant.
    ForgetInputPWViewController* step2 = openStep2FromSettings();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->phone(), "13900000007");
    // Step 2 hides the bottom bar when pushed.
    EXPECT_TRUE(step2->hidesBottomBarWhenPushed());
    account.script("resetPassword", 1);
    account.script("getUserInfo", user(1));
    submit(step2, QStringLiteral("newpass1"));
    harness.advance(1000);
    // Both calls carry the phone from step 1 and the new password, so the look-up uses the
    // password that was just set.
    EXPECT_EQ(calls("resetPassword"), QStringList{"13900000007|newpass1"});
    EXPECT_EQ(calls("getUserInfo"), QStringList{"13900000007|newpass1"});
    EXPECT_EQ(UConfig::getPassword(), "newpass1");
    EXPECT_EQ(UConfig::getUNumber(), "95013000007");
    // The old session is logged out before the new login and the home screen, in that order.
    EXPECT_EQ(harness.app().calls, (QStringList{"logout", "login", "showHome"}));
}

TEST_F(Reset, FailedLookUpAfterResetLeadsToTheLoginScreen) {
    ForgetInputPWViewController* step2 = openStep2FromSettings();
    ASSERT_NE(step2, nullptr);
    account.script("resetPassword", 1);
    account.script("getUserInfo", user(-1001));
    submit(step2, QStringLiteral("newpass1"));
    harness.advance(1000);
    // The reset itself succeeded, so the new password is kept even though the look-up failed and
    // the user is sent to the login screen.
    EXPECT_EQ(UConfig::getPassword(), "newpass1");
    EXPECT_EQ(harness.app().calls, QStringList{"showLoginViewController"});
    EXPECT_EQ(step2->form()->doneButton->currentTitle(), "确定");
}

TEST_F(Reset, RefusalAsksWhetherTheNumberIsRegistered) {
    ForgetInputPWViewController* step2 = openStep2FromSettings();
    ASSERT_NE(step2, nullptr);
    // A refused reset is followed by a look-up. The two getUserInfo answers are used in order by
    // the two submits: 303 brings up the not-registered alert, and 402 only brings its hint.
    account.script("resetPassword", 402);
    account.script("getUserInfo", user(303));
    account.script("getUserInfo", user(402));
    submit(step2, QStringLiteral("newpass1"));
    harness.advance(1000);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(ui::AlertView::visibleAlerts().first()->message(), "该手机号暂未注册，请先进行注册");
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    EXPECT_EQ(harness.app().calls, QStringList{"showLogin_Register"});

    submit(step2, QStringLiteral("newpass2"));
    harness.advance(1000);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(hintText(), VoIPHTTPCode::retuenCodeDescription(402));
    // No account data is stored after either refusal.
    EXPECT_FALSE(UConfig::hasUserInfo());
}

TEST_F(Reset, EyeToggledTwiceKeepsTheEarlierText) {
    ForgetInputPWViewController* step2 = openStep2FromSettings();
    ASSERT_NE(step2, nullptr);
    NewPasswordForm* form = step2->form();
    typeInto(form->passwordTextField, QStringLiteral("abc"));
    form->eyeButtonPressed();
    EXPECT_FALSE(form->passwordTextField->isSecureTextEntry());
    EXPECT_TRUE(form->eyeButton->isSelected());
    form->eyeButtonPressed();
    EXPECT_TRUE(form->passwordTextField->isSecureTextEntry());
    // Typing after the second toggle appends to "abc" instead of starting over, so toggling kept
    // the text.
    typeInto(form->passwordTextField, QStringLiteral("d"));
    EXPECT_EQ(form->passwordTextField->text(), "abcd");
}

TEST_F(Reset, ClickThroughFromLoginToHome) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("忘记密码？")));
    harness.settle();
    ForgetPWViewController* step1 = login->forgetPasswordViewController();
    ASSERT_NE(step1, nullptr);
    account.script("checkOtherCode", 1);
    account.script("resetPassword", 1);
    account.script("getUserInfo", user(1));
    typeInto(step1->form()->phoneTF, QStringLiteral("13900000007"));
    typeInto(step1->form()->verifyCodeTF, QStringLiteral("654321"));
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("下一步")));
    harness.advance(1000);
    harness.settle();
    auto* step2 = qobject_cast<ForgetInputPWViewController*>(
        login->navigationController()->topViewController());
    ASSERT_NE(step2, nullptr);
    // Reached from login, step 2 shows its own back button.
    EXPECT_FALSE(step2->form()->backButton->isHidden());
    typeInto(step2->form()->passwordTextField, QStringLiteral("newpass1"));
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("确定")));
    harness.advance(1000);
    EXPECT_EQ(harness.app().calls, (QStringList{"logout", "login", "showHome"}));
}

} // namespace
