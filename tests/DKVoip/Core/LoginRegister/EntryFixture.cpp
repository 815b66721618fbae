// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntryFixture.h"

#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Public/Hints/HintMessageView.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "support/ui/Touch.h"

// Forgets UConfig's cached password so a test never starts with one left from an earlier test.
EntryFixture::EntryFixture() {
    UConfig::forgetCachedPasswordForTesting();
}

EntryFixture::~EntryFixture() {
    // Sets the stored password empty before dropping the cache, so the next test's constructor
    // finds neither a stored nor a cached password.
    UConfig::setPassword(QString());
    UConfig::forgetCachedPasswordForTesting();
}

Login_Register_ViewController* EntryFixture::showWelcome(bool switchOn) {
    // The switch is written to user defaults under "kIsShowUserPay" before the welcome screen is
    // created, so the screen exists only with this test's value in place.
    platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"), switchOn);
    auto welcome = std::make_unique<Login_Register_ViewController>();
    // The pointer is taken before ownership moves into the navigation controller and then the
    // window. It stays usable only while the window keeps that root.
    Login_Register_ViewController* raw = welcome.get();
    auto nav = std::make_unique<BaseNavigationController>(std::move(welcome));
    nav->setNavigationBarHidden(true, false);
    harness.window().setRootViewController(std::move(nav));
    harness.settle();
    return raw;
}

LoginViewController* EntryFixture::openLogin(bool switchOn) {
    showWelcome(switchOn);
    EXPECT_TRUE(tapButtonTitled(QStringLiteral("登录")));
    harness.settle();
    // The result comes from the shared login controller rather than from the presented stack. It
    // can be null if the tap did not open the login screen.
    return LoginViewController::share();
}

RegisterViewController* EntryFixture::openRegistration() {
    Login_Register_ViewController* welcome = showWelcome(true);
    EXPECT_TRUE(tapButtonTitled(QStringLiteral("一键注册")));
    harness.settle();
    // The registration screen is looked for as the top of the navigation controller that the
    // welcome screen presented. The result is null if nothing was presented or something else was.
    auto* nav = qobject_cast<ui::NavigationController*>(welcome->presentedViewController());
    return nav ? qobject_cast<RegisterViewController*>(nav->topViewController()) : nullptr;
}

void EntryFixture::showRoot(std::unique_ptr<ui::ViewController> screen) {
    harness.window().setRootViewController(
        std::make_unique<BaseNavigationController>(std::move(screen)));
    harness.settle();
}

QString EntryFixture::hintText() {
    HintMessageView* hint = HintMessageView::shared();
    // Empty until some code has created the shared hint.
    return hint ? hint->text() : QString();
}

// Builds a canned answer with a fixed UID, number and phone. The tests compare the stored number,
// "95013000007", and the phone field's "13900000007" against these values.
UserInfoResult EntryFixture::user(int code, bool isNew) {
    UserInfoResult result;
    result.setResultCode(code);
    result.setIsNew(isNew);
    result.setStrUID(QStringLiteral("10007"));
    result.setStrNumber(QStringLiteral("95013000007"));
    result.setStrPhone(QStringLiteral("13900000007"));
    return result;
}

QStringList EntryFixture::calls(const QString& command) const {
    QStringList out;
    // Gives one entry per recorded call of `command`, in call order, with its arguments joined by
    // "|". For example, phone, code and password become "13900000007|123456|chosen1".
    for (const FakeAccountService::Call& call : account.calls()) {
        if (call.command == command)
            out << call.arguments.join(QLatin1Char('|'));
    }
    return out;
}

QStringList EntryFixture::engineCommands() const {
    QStringList out;
    for (const FakeVoIPEngine::Command& command : engine.commands())
        out << (command.argument.isEmpty() ? command.name : command.name + ' ' + command.argument);
    return out;
}
