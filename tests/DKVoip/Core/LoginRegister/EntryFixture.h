// SPDX-License-Identifier: GPL-3.0-or-later
// The account screens' test fixture: the screen harness with a scripted account service and a
// recording engine, and the ways in (welcome root, login screen, registration). Main thread.
#pragma once

#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Core/LoginRegister/Login_Register_ViewController.h"
#include "DKVoip/Core/LoginRegister/RegisterViewController.h"
#include "Platform/Foundation/Shared.h"
#include "support/FakeVoIPEngine.h"
#include "support/account/FakeAccountService.h"
#include "support/ui/ScreenHarness.h"

#include <gtest/gtest.h>

class HintMessageView;

class EntryFixture : public ::testing::Test {
protected:
    EntryFixture();
    ~EntryFixture() override;

    // The welcome screen as the window's root (in a hidden-bar navigation controller).
    Login_Register_ViewController* showWelcome(bool switchOn);
    // The welcome screen, then "登录": the login screen on top.
    LoginViewController* openLogin(bool switchOn = true);
    // The welcome screen (switch on), then "一键注册".
    RegisterViewController* openRegistration();
    // `screen` at the root of a navigation stack, settled.
    template <class T> T* showAsRoot(std::unique_ptr<T> screen) {
        T* raw = screen.get();
        showRoot(std::move(screen));
        return raw;
    }

    static QString hintText(); // the shared hint's text, empty before any
    static UserInfoResult user(int code, bool isNew = false);
    QStringList calls(const QString& command) const; // arguments joined by "|"
    QStringList engineCommands() const;              // "login 95013000007", ...

    ScreenHarness harness;
    FakeAccountService account;
    FakeVoIPEngine engine;

private:
    void showRoot(std::unique_ptr<ui::ViewController> screen);

    platform::ScopedShared<AccountService> accountScope_{account};
    platform::ScopedShared<VoIPEngine> engineScope_{engine};
};
