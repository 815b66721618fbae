// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome screen and password login: the feature switch, the input checks, the look-up,
// the engine's answer and the hosted sub-views.
#include "EntryFixture.h"

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "support/ui/FakeAnalytics.h"
#include "support/ui/FakeAppServices.h"
#include "support/ui/Touch.h"

namespace {

// Tests of the welcome screen and password login against EntryFixture's recording fakes.
// postEngineEvent stands in for the engine by posting a VoIPEventNotification that carries an
// event number and its info. fillAndLogin sets both fields directly and calls login(), leaving the
// clock to the caller. Feature switches are user-default values announced by a kSwitchGet
// notification. Tests read the hint text, the login button's busy state and title, UConfig, engine
// commands and app-service calls, and the scheduler's pending count to tell whether a flip
// animation is running.
void postEngineEvent(int event, const QVariant& info = {}) {
    platform::NotificationCenter::shared().post(
        QStringLiteral("VoIPEventNotification"), {},
        {{QStringLiteral("KVoIPEvent"), event}, {QStringLiteral("KVoIPEventInfo"), info}});
}

class WelcomeLogin : public EntryFixture {
protected:
    // No clock advance here: callers decide when the delayed look-up may run, which lets the input
    // test check the 999 and 1000 ms boundary.
    void fillAndLogin(LoginViewController* login, const QString& phone, const QString& password) {
        login->phoneTextField()->setText(phone);
        login->passwordTextField()->setText(password);
        login->login();
    }
};

// With the switch off there is no register button. Turning it on and announcing it twice still
// leaves exactly one button, and turning it off again removes it.
TEST_F(WelcomeLogin, FeatureSwitchDecidesTheRegisterButtonAndNeverAddsTwo) {
    Login_Register_ViewController* welcome = showWelcome(false);
    EXPECT_FALSE(welcome->hasRegisterButton());
    EXPECT_EQ(findButtonTitled(QStringLiteral("一键注册")), nullptr);
    EXPECT_NE(findButtonTitled(QStringLiteral("登录")), nullptr);

    platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"), true);
    // Two posts in a row check that each announcement does not add another button.
    platform::NotificationCenter::shared().post(QStringLiteral("kSwitchGet"));
    platform::NotificationCenter::shared().post(QStringLiteral("kSwitchGet"));
    harness.settle();
    EXPECT_TRUE(welcome->hasRegisterButton());
    const auto buttons = welcome->view()->findChildren<ui::Button*>();
    EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                            [](ui::Button* b) { return b->title() == QStringLiteral("一键注册"); }),
              1);

    platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"), false);
    platform::NotificationCenter::shared().post(QStringLiteral("kSwitchGet"));
    harness.settle();
    EXPECT_FALSE(welcome->hasRegisterButton());
    EXPECT_EQ(findButtonTitled(QStringLiteral("一键注册")), nullptr);
}

TEST_F(WelcomeLogin, LoginScreenRemembersTheLastNumberAndHidesSmsLoginWhileSwitchIsOff) {
    platform::UserDefaults::shared().setValue(QStringLiteral("userName"), "13800000001");
    // The remembered number is prefilled, and with the switch off the SMS-login entry is hidden.
    LoginViewController* login = openLogin(false);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->phoneTextField()->text(), "13800000001");
    EXPECT_TRUE(login->messageLogin()->isHidden());
    EXPECT_TRUE(harness.analytics().events().contains("event Launch/clickLogin"));
}

// The cases fix the order of checks. An empty field wins over a ten-digit phone, and the
// eleven-digit check comes before the password length. Accepted input makes the button busy with
// an empty title and runs the look-up at exactly 1000 ms.
TEST_F(WelcomeLogin, InputChecksComeInOrderAndOnlyGoodInputReachesTheLookUp) {
    struct Case {
        const char* phone;
        const char* password;
        const char* hint; // null: accepted
    };
    const Case cases[] = {
        {"1380000000", "", "用户名或密码不能为空，请重新输入"},
        {"", "secret1", "用户名或密码不能为空，请重新输入"},
        {"1380000000", "secret1", "请输入11位手机号"},
        {"13800000000", "12345", "无效的账号或密码，请重新输入"},
        {"23800000000", "123456", "无效的账号或密码，请重新输入"},
        {"13800000000", "123456", nullptr},
        {"95013000001", "123456", nullptr},
    };
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    account.script("getUserInfo", user(402));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone + std::string(" / ") + c.password);
        const int before = account.callCount("getUserInfo");
        fillAndLogin(login, c.phone, c.password);
        if (c.hint) {
            EXPECT_EQ(hintText(), QString::fromUtf8(c.hint));
            EXPECT_FALSE(login->loginButton()->isBusy());
            // 1500 ms is longer than the 1000 ms an accepted login waits, so an unchanged count
            // shows no look-up was scheduled at all.
            harness.advance(1500);
            EXPECT_EQ(account.callCount("getUserInfo"), before);
            continue;
        }
        EXPECT_TRUE(login->loginButton()->isBusy());
        EXPECT_EQ(login->loginButton()->title(), QString());
        harness.advance(999);
        EXPECT_EQ(account.callCount("getUserInfo"), before);
        // The look-up runs at exactly 1000 ms: not after 999, but after one more. The scripted 402
        // then ends the busy state.
        harness.advance(1);
        EXPECT_EQ(account.callCount("getUserInfo"), before + 1);
        EXPECT_FALSE(login->loginButton()->isBusy());
        harness.settle();
    }
}

// Each failed answer must show its code's description, put the button back, and leave the stored
// account and the engine untouched.
TEST_F(WelcomeLogin, FailedLookUpShowsTheCodeTextAndTouchesNothing) {
    struct Case {
        std::optional<UserInfoResult> answer;
        const char* text;
    };
    const Case cases[] = {
        {user(-1001), "请求超时"},
        {user(-1009), "当前无网络或网络不可用，请检查网络设置"},
        {user(402), nullptr},
        {std::nullopt, nullptr},
    };
    // Values stored beforehand, so the checks below prove that a failure does not overwrite them.
    UConfig::setUNumber(QStringLiteral("95013000099"));
    UConfig::setPassword(QStringLiteral("older1"));
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    for (const Case& c : cases) // answered in this order
        account.script("getUserInfo", c.answer);
    for (const Case& c : cases) {
        fillAndLogin(login, "13800000000", "typed-secret");
        harness.advance(1000);
        // A missing answer is checked as code 0.
        const int code = c.answer ? c.answer->resultCode() : 0;
        SCOPED_TRACE(code);
        if (c.text) {
            EXPECT_EQ(hintText(), QString::fromUtf8(c.text));
        }
        // Every case matches the code's description; the first two also pin the exact text.
        EXPECT_EQ(hintText(), VoIPHTTPCode::retuenCodeDescription(code));
        EXPECT_FALSE(login->loginButton()->isBusy());
        EXPECT_EQ(login->loginButton()->title(), "登录");
        EXPECT_EQ(UConfig::getUNumber(), "95013000099");
        EXPECT_EQ(UConfig::getPassword(), "older1");
        EXPECT_TRUE(engineCommands().isEmpty());
        harness.settle();
    }
}

TEST_F(WelcomeLogin, EngineErrorsShowTheirTextOnlyWhileTheScreenShows) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    // The button is made busy by hand so the test can see the error event end the busy state.
    login->loginButton()->startActivity();
    postEngineEvent(1, 403);
    EXPECT_EQ(hintText(), "密码错误,用户验证失败");
    EXPECT_FALSE(login->loginButton()->isBusy());
    postEngineEvent(1, 408);
    EXPECT_EQ(hintText(), "登录失败");
    postEngineEvent(3, 0);
    EXPECT_EQ(hintText(), "登录失败");

    // After viewWillDisappear, the 403 leaves the earlier hint in place, the button stays busy and
    // event 0 does not lead home: the screen no longer reacts to engine events.
    login->viewWillDisappear(false);
    login->loginButton()->startActivity();
    postEngineEvent(1, 403);
    postEngineEvent(0);
    EXPECT_EQ(hintText(), "登录失败");
    EXPECT_TRUE(login->loginButton()->isBusy());
    EXPECT_FALSE(harness.app().calls.contains("showHome"));
}

TEST_F(WelcomeLogin, SubViewsAreMadeOnceAndFlipAfterTheFirstDisplay) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    // The first display of the password view comes without a flip.
    EXPECT_EQ(harness.scheduler().pendingCount(), 0);
    // The last direct child is the frontmost, so the login view is the one on top.
    EXPECT_EQ(login->view()->findChildren<ui::View*>(QString(), Qt::FindDirectChildrenOnly).last(),
              login->loginView());

    tapButtonTitled(QStringLiteral("忘记密码？"));
    harness.settle();
    ForgetPWViewController* forget = login->forgetPasswordViewController();
    ASSERT_NE(forget, nullptr);
    forget->form()->phoneTF->setText(QStringLiteral("13800000000"));
    EXPECT_TRUE(harness.analytics().events().contains("event Login/forgetPassword"));

    login->showSubView(0);
    // Switching back schedules a flip, so the scheduler has pending work until settle.
    EXPECT_GT(harness.scheduler().pendingCount(), 0); // flipping back
    harness.settle();
    login->showSubView(1);
    harness.settle();
    // The same pointer and the kept phone text show that the forget view is made once and reused.
    EXPECT_EQ(login->forgetPasswordViewController(), forget);
    EXPECT_EQ(forget->form()->phoneTF->text(), "13800000000");
    // Opened from login, step 1 hides the tip label that the settings variant shows.
    EXPECT_TRUE(forget->tipLabel()->isHidden());

    login->messageButton();
    harness.settle();
    ASSERT_NE(login->registerVC(), nullptr);
    EXPECT_TRUE(login->registerVC()->isMessageLogin());
    EXPECT_TRUE(login->registerVC()->isSelectedButton()->isHidden());
}

TEST_F(WelcomeLogin, PasswordEditsStopAtSixteen) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    // Typing stops at sixteen characters; setText in the reset test is not limited this way.
    typeInto(login->passwordTextField(), QStringLiteral("abcdefghijklmnopqrs"));
    EXPECT_EQ(login->passwordTextField()->text(), "abcdefghijklmnop");
}

TEST_F(WelcomeLogin, ClickThroughFromWelcomeToHome) {
    showWelcome(true);
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("登录")));
    harness.settle();
    LoginViewController* login = LoginViewController::share();
    ASSERT_NE(login, nullptr);
    account.script("getUserInfo", user(1));
    // Cleared first because the field may be prefilled from the remembered number, and typeInto
    // appends.
    login->phoneTextField()->setText(QString());
    typeInto(login->phoneTextField(), QStringLiteral("13900000007"));
    typeInto(login->passwordTextField(), QStringLiteral("secret7"));
    tap(login->loginButton());
    harness.advance(1000);
    EXPECT_EQ(calls("getUserInfo"), QStringList{"13900000007|secret7"});
    EXPECT_EQ(engineCommands(), QStringList{"login 95013000007"});
    EXPECT_EQ(UConfig::getPassword(), "secret7");
    EXPECT_EQ(UConfig::getUID(), "10007");
    EXPECT_EQ(UConfig::getPNumber(), "13900000007");
    EXPECT_EQ(platform::UserDefaults::shared().stringForKey(QStringLiteral("userName")),
              "13900000007");
    // The button stays busy until the engine answers; the look-up alone does not lead home.
    EXPECT_TRUE(login->loginButton()->isBusy());
    postEngineEvent(0);
    harness.settle();
    EXPECT_EQ(harness.app().calls, QStringList{"showHome"});
    // A second success event does not call showHome again.
    postEngineEvent(0);
    EXPECT_EQ(harness.app().calls, QStringList{"showHome"});
}

} // namespace
