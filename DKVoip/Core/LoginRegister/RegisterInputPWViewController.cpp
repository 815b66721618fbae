// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/RegisterInputPWViewController.h"

#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"
#include "DKVoip/Core/LoginRegister/StoredAccount.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/NavigationController.h"
#include "VuDOZAD/AccountService.h"

RegisterInputPWViewController::RegisterInputPWViewController(QObject* parent)
    : ui::ViewController(parent) {}

RegisterInputPWViewController::~RegisterInputPWViewController() = default;

void RegisterInputPWViewController::viewDidLoad() {
    // The form puts its widgets into this view and is owned by the controller through the QObject
    // parent.
    form_ = new NewPasswordForm(view(), QStringLiteral("设置密码"), this);
    connect(form_->backButton, &ui::Button::touchUpInside, this,
            &RegisterInputPWViewController::back);
    connect(form_->doneButton, &ui::Button::touchUpInside, this,
            &RegisterInputPWViewController::done);
}

void RegisterInputPWViewController::back() {
    // Popping happens only when the screen sits in a navigation controller.
    if (ui::NavigationController* nav = navigationController())
        nav->pop(true);
}

void RegisterInputPWViewController::done() {
    platform::Analytics::shared().event(QStringLiteral("Register"),
                                        QStringLiteral("finishRegister"));
    const int length = int(form_->passwordTextField->text().size());
    // The length is counted in QString units. Six through sixteen pass, and for example five
    // characters get the hint and the shake.
    if (length < 6 || length > 16) {
        form_->hintAndShake(QStringLiteral("密码必须为6～16位"));
        return;
    }
    form_->doneButton->startActivity();
    // The spinner starts now and registration runs one second later, bound to this controller.
    platform::Scheduler::shared().after(1000, this, [this] { DoneButtonTouchInsede(); });
}

void RegisterInputPWViewController::storeAndEnter(const UserInfoResult& result,
                                                  const QString& password) {
    // The account is saved first; the login and home screen follow only when app services are
    // available.
    StoredAccount::save(result, password);
    if (AppServices* app = uApp()) {
        app->login();
        app->showHome();
    }
}

void RegisterInputPWViewController::DoneButtonTouchInsede() {
    form_->passwordTextField->resignFirstResponder();
    const QString password = form_->passwordTextField->text();
    const std::optional<UserInfoResult> result =
        AccountService::shared().registerAccount(phone_, authCode_, password);
    // The spinner stops right after the request returns, before any result check, so every path
    // below ends without it.
    form_->doneButton->stopAcivity();
    if (!result) {
        form_->hintAndShake(QStringLiteral("未知错误,请重试"));
        return;
    }
    if (result->resultCode() != 1) {
        form_->hintAndShake(VoIPHTTPCode::retuenCodeDescription(result->resultCode()));
        return;
    }
    // A new account goes straight in. For an existing one, the user is asked first.
    if (result->isNew()) {
        storeAndEnter(*result, password);
        return;
    }
    // The result is copied so the callback holds its own account and password, independent of this
    // function's locals.
    const UserInfoResult account = *result;
    showAlertViewWithCompleteBlock(
        new ui::AlertView(QStringLiteral("提示"),
                          QStringLiteral("该手机已注册过ZOdu，您可以直接登录使用"),
                          QStringLiteral("取消"), {QStringLiteral("登录")}),
        [account, password](int index) {
            // Only index 1 stores the account and enters the app. Any other index leaves the user
            // on this page.
            if (index == 1)
                storeAndEnter(account, password);
        });
}
