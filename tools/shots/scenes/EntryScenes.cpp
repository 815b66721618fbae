// SPDX-License-Identifier: GPL-3.0-or-later
// The screens before the home bar: welcome, login, registration, the agreement page, the
// password reset and the pages nothing opens, over a scripted account service.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/LoginRegister/AgreementViewController.h"
#include "DKVoip/Core/LoginRegister/AlertPassWordViewController.h"
#include "DKVoip/Core/LoginRegister/ForgetInputPWViewController.h"
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/LoginRegister/GetFreeCallViewController.h"
#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Core/LoginRegister/Login_Register_ViewController.h"
#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"
#include "DKVoip/Core/LoginRegister/RegisterInputPWViewController.h"
#include "DKVoip/Core/LoginRegister/RegisterViewController.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/WebView.h"
#include "Platform/UI/Window.h"
#include "support/account/FakeAccountService.h"
#include "support/session/StandInServer.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// The scripted account service every scene of this file talks to.
FakeAccountService& account() {
    // Both objects are function-local statics, so every scene gets the same service. The scope is
    // built on the first call and keeps that service installed as the shared AccountService for
    // the rest of the run, including calls that script it before a screen exists.
    static FakeAccountService service;
    static const platform::ScopedShared<AccountService> scope(service);
    return service;
}

// Builds a user-info reply with the given result code and new-user flag. The phone, number and UID
// are fixed, and the phone matches the one the scenes type into the fields.
UserInfoResult answer(int code, bool isNew = false) {
    UserInfoResult result;
    result.setResultCode(code);
    result.setIsNew(isNew);
    result.setStrNumber(QStringLiteral("95013000007"));
    result.setStrPhone(QStringLiteral("13900000007"));
    result.setStrUID(QStringLiteral("10007"));
    return result;
}

template <class T>
T* showInStack(ScreenHarness& harness, std::unique_ptr<T> screen, bool barHidden) {
    // The raw pointer is taken before the screen is moved into the navigation controller. It stays
    // usable while the window holds that controller as its root.
    T* raw = screen.get();
    auto nav = std::make_unique<BaseNavigationController>(std::move(screen));
    nav->setNavigationBarHidden(barHidden, false);
    harness.window().setRootViewController(std::move(nav));
    harness.window().setStatusStripLight(true); // every page here has a dark top
    // Settling before returning lets callers reach fields that exist only once the screen has
    // loaded and laid out.
    harness.settle();
    return raw;
}

Login_Register_ViewController* welcome(ScreenHarness& harness, bool switchOn) {
    // The kIsShowUserPay default is written before the welcome controller is built, so the screen
    // is created with that switch already set.
    platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"), switchOn);
    return showInStack(harness, std::make_unique<Login_Register_ViewController>(), true);
}

LoginViewController* login(ScreenHarness& harness) {
    welcome(harness, true);
    // Goes through the welcome screen's "登录" button. It then returns the shared login instance
    // instead of searching the window for it.
    tapButtonTitled(QStringLiteral("登录"));
    harness.settle();
    return LoginViewController::share();
}

void fill(LoginViewController* screen, const QString& phone, const QString& password) {
    screen->phoneTextField()->setText(phone);
    screen->passwordTextField()->setText(password);
}

RegisterViewController* registration(ScreenHarness& harness) {
    Login_Register_ViewController* root = welcome(harness, true);
    tapButtonTitled(QStringLiteral("一键注册"));
    harness.settle();
    // "一键注册" presents a navigation controller from the welcome root. The registration screen is
    // the top of that presented stack.
    auto* nav = qobject_cast<ui::NavigationController*>(root->presentedViewController());
    auto* screen = qobject_cast<RegisterViewController*>(nav->topViewController());
    screen->form()->phoneTF->setText(QStringLiteral("13900000007"));
    return screen;
}

const SceneRegistration welcomeOff("welcome.switch_off",
                                   [](ScreenHarness& h) { welcome(h, false); });
const SceneRegistration welcomeOn("welcome.switch_on", [](ScreenHarness& h) { welcome(h, true); });

const SceneRegistration loginFilled("login.filled", [](ScreenHarness& h) {
    fill(login(h), QStringLiteral("13900000007"), QStringLiteral("secret7"));
});

const SceneRegistration loginInvalid("login.invalid_hint", [](ScreenHarness& h) {
    LoginViewController* screen = login(h);
    // Uses the same password as login.filled, with a phone number that differs only in its first
    // digit.
    fill(screen, QStringLiteral("23900000007"), QStringLiteral("secret7"));
    screen->login();
});

const SceneRegistration loginLookUp("login.lookup_failed", [](ScreenHarness& h) {
    // The getUserInfo answer is scripted before logging in so the look-up returns code 402.
    // Advancing 1000 lets the reply arrive and show before the shot.
    account().script(QStringLiteral("getUserInfo"), answer(402));
    LoginViewController* screen = login(h);
    fill(screen, QStringLiteral("13900000007"), QStringLiteral("secret7"));
    screen->login();
    h.advance(1000);
});

const SceneRegistration loginSms("login.sms_mode", [](ScreenHarness& h) {
    // messageButton switches to the SMS form. The settle is needed before the form's phone field
    // is reached through registerVC.
    login(h)->messageButton();
    h.settle();
    LoginViewController::share()->registerVC()->form()->phoneTF->setText(
        QStringLiteral("13900000007"));
});

const SceneRegistration confirmAlert("register.confirm_alert",
                                     [](ScreenHarness& h) { registration(h)->getVerifyCode(); });

const SceneRegistration countdown("register.countdown_45", [](ScreenHarness& h) {
    // Scripting 1 for getRegisterCode lets the code request succeed once "确定" confirms the alert,
    // so the countdown starts.
    account().script(QStringLiteral("getRegisterCode"), 1);
    RegisterViewController* screen = registration(h);
    screen->getVerifyCode();
    tapAlertButton(QStringLiteral("确定"));
    h.advance(14000); // "重新获取(45)" once the runner's two settling seconds have passed
});

const SceneRegistration passwordAlert("register.password_alert", [](ScreenHarness& h) {
    // Both replies are scripted before next() runs, so the code check passes and registration
    // answers with a non-new user.
    account().script(QStringLiteral("checkRegisterCode"), 1);
    account().script(QStringLiteral("registerAccount"), answer(1, false));
    RegisterViewController* screen = registration(h);
    screen->form()->verifyCodeTF->setText(QStringLiteral("123456"));
    screen->next();
    h.advance(1000);
});

// The privacy page from the maker's web stand-in, started for this run.
const SceneRegistration agreement("agreement", [](ScreenHarness& h) {
    // The server, directory, deployment and scope are statics, so they outlive the scene. The
    // deployment and its scope are made only on the scene's first run, after the plist naming the
    // server's base URL has been written.
    static std::unique_ptr<StandInServer> web = StandInServer::makerWeb();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deployment.plist"));
    platform::PropertyList::writeFile(
        path, QVariantMap{{QStringLiteral("AppDelegate.familyWebBase"), web->baseUrl()}});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    static platform::Deployment deployment(path);
    static const platform::ScopedShared<platform::Deployment> scope(deployment);
    auto* page = showInStack(h, std::make_unique<AgreementViewController>(), true);
    // The wait allows up to 5000 for the web view to stop loading. On timeout the scene only
    // prints a warning and the shot goes ahead.
    if (!QTest::qWaitFor([page] { return !page->webView()->isLoading(); }, 5000))
        std::fprintf(stderr, "agreement: the privacy page did not load\n");
});

const SceneRegistration resetSettings("reset.step1_settings", [](ScreenHarness& h) {
    auto screen = std::make_unique<ForgetPWViewController>();
    // The title is set before the screen is shown, and this stack keeps its bar visible (`false`).
    screen->setTitleStr(QStringLiteral("手机号验证"));
    showInStack(h, std::move(screen), false)
        ->form()
        ->phoneTF->setText(QStringLiteral("13900000007"));
});

const SceneRegistration resetStep2("reset.step2", [](ScreenHarness& h) {
    auto screen = std::make_unique<ForgetInputPWViewController>();
    // The phone is set before showing, while the screen is still owned here.
    screen->setPhone(QStringLiteral("13900000007"));
    showInStack(h, std::move(screen), true)
        ->form()
        ->passwordTextField->setText(QStringLiteral("newpass1"));
});

const SceneRegistration registerInput("orphan.register_input_pw", [](ScreenHarness& h) {
    RegisterInputPWViewController* screen =
        showInStack(h, std::make_unique<RegisterInputPWViewController>(), true);
    screen->form()->passwordTextField->setText(QStringLiteral("chosen1"));
    // The eye button is pressed once after the password is set, so the shot shows the field in its
    // toggled state.
    screen->form()->eyeButtonPressed();
});

const SceneRegistration alertPassword("orphan.alert_password", [](ScreenHarness& h) {
    // The screen is shown with its bar visible and nothing filled in.
    showInStack(h, std::make_unique<AlertPassWordViewController>(), false);
});

const SceneRegistration freeCall("orphan.get_free_call", [](ScreenHarness& h) {
    showInStack(h, std::make_unique<GetFreeCallViewController>(), false);
});

} // namespace
