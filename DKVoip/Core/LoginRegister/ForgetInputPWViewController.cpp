// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/ForgetInputPWViewController.h"

#include "DKVoip/Core/LoginRegister/AccountPageChrome.h"
#include "DKVoip/Core/LoginRegister/NavigationTitle.h"
#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"
#include "DKVoip/Core/LoginRegister/StoredAccount.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TapRecognizer.h"
#include "VuDOZAD/AccountService.h"

#include <QLoggingCategory>

namespace {
// Category for the reset and user-info result codes logged below.
Q_LOGGING_CATEGORY(lcReset, "dk.reset")
}

ForgetInputPWViewController::ForgetInputPWViewController(QObject* parent)
    : BaseViewController(parent) {}

ForgetInputPWViewController::~ForgetInputPWViewController() = default;

void ForgetInputPWViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    form_ = new NewPasswordForm(view(), QStringLiteral("设置新密码"), this);
    connect(form_->backButton, &ui::Button::touchUpInside, this,
            &ForgetInputPWViewController::back);
    connect(form_->doneButton, &ui::Button::touchUpInside, this,
            &ForgetInputPWViewController::done);
    // Any set title, even an empty one, selects the settings look; only a null title keeps the
    // login look.
    const bool settings = !titleStr_.isNull();
    form_->backButton->setHidden(settings);
    form_->titleLabel->setHidden(settings);
    if (settings) {
        // Pushed under the navigation bar: a plain grey page without the login pictures.
        form_->backgroundView->setBackgroundColor(QColor(234, 234, 234));
        form_->loginBGImageView->setHidden(true);
        form_->loginImageView->setHidden(true);
        navigationItem().titleView =
            NavigationTitle::make(QStringLiteral("修改密码"), ui::systemFont(17));
    }
    auto* tap =
        new ui::TapRecognizer(view(), [this](ui::GestureRecognizer&) { releaseKeyBoard(); });
    tap->setParent(this);
}

bool ForgetInputPWViewController::checkPassword(const QString& text) {
    // Checks each UTF-16 unit and stops at the first one at or above 0x0800. For example "abc123"
    // passes, while any CJK character fails.
    for (const QChar c : text) {
        if (c.unicode() >= 0x0800) // three-byte forms and both halves of a surrogate pair
            return false;
    }
    return true;
}

void ForgetInputPWViewController::done() {
    form_->passwordTextField->resignFirstResponder();
    const QString text = form_->passwordTextField->text();
    // The character check runs before the length check, so an eight-character Chinese password
    // gets the character hint, not the length hint. After it passes, each unit is one character,
    // so size() counts characters: 6 passes, 5 and 17 fail.
    if (!checkPassword(text)) {
        form_->hintAndShake(QStringLiteral("密码中不能有中文或者中文字符"));
        return;
    }
    if (text.size() < 6 || text.size() > 16) {
        form_->hintAndShake(QStringLiteral("密码必须为6～16位"));
        return;
    }
    // The spinner turns at once and the request runs one second later. The busy button ignores
    // taps in between.
    form_->doneButton->startActivity();
    platform::Scheduler::shared().after(1000, this, [this] { DoneButtonTouchInsede(); });
}

// Result 1 means the reset worked. Any other result leads to a user-info lookup, which separates
// an unregistered phone (303) from other failures.
void ForgetInputPWViewController::DoneButtonTouchInsede() {
    const QString password = form_->passwordTextField->text();
    // phone_ must be set by step 1 through setPhone before this page is shown.
    const int ret = AccountService::shared().resetPassword(phone_, password);
    qCInfo(lcReset, "ret is %d", ret);
    if (ret == 1) {
        // The new password is stored in the config before the account is fetched with it.
        UConfig::setPassword(password);
        form_->showHint(QStringLiteral("密码重置成功"));
        const std::optional<UserInfoResult> info =
            AccountService::shared().getUserInfo(phone_, password);
        // The spinner stops on the success path whether or not the lookup below succeeds.
        form_->doneButton->stopAcivity();
        AppServices* app = uApp();
        // Only a lookup result of 1 stores the account and restarts the session: logout, then
        // login, then this page is emptied and home is shown. A missing reply or any other code
        // opens the login screen instead.
        if (info && info->resultCode() == 1) {
            StoredAccount::save(*info, password);
            if (app) {
                app->logout();
                app->login();
            }
            clearSubviews();
            if (app)
                app->showHome();
        } else if (app) {
            app->showLoginViewController();
        }
        return;
    }
    form_->doneButton->stopAcivity();
    const std::optional<UserInfoResult> info =
        AccountService::shared().getUserInfo(phone_, password);
    // A missing reply counts as 0, so it falls through to the generic hint.
    const int lookup = info ? info->resultCode() : 0;
    qCInfo(lcReset, "userInfoResul:%d", lookup);
    if (lookup == 303) {
        // The alert's button index is ignored; closing it always opens the login-and-register
        // screen.
        showAlertViewWithCompleteBlock(
            new ui::AlertView(QStringLiteral("提示"),
                              QStringLiteral("该手机号暂未注册，请先进行注册"), std::nullopt,
                              {QStringLiteral("确定")}),
            [](int) {
                if (AppServices* app = uApp())
                    app->showLogin_Register();
            });
        return;
    }
    // The hint describes the reset code ret, not the lookup result.
    form_->hintAndShake(VoIPHTTPCode::retuenCodeDescription(ret));
}

void ForgetInputPWViewController::back() {
    // Pops back to step 1 when inside a navigation controller.
    if (ui::NavigationController* nav = navigationController())
        nav->pop(true);
}

void ForgetInputPWViewController::releaseKeyBoard() {
    form_->passwordTextField->resignFirstResponder();
}

void ForgetInputPWViewController::clearSubviews() {
    // Removes every direct subview of this page's view.
    AccountPageChrome::clearSubviews(view());
}
