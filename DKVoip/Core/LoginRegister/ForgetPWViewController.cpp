// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"

#include "DKVoip/Core/LoginRegister/ForgetInputPWViewController.h"
#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Core/LoginRegister/NavigationTitle.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapRecognizer.h"
#include "Platform/UI/TextField.h"
#include "VuDOZAD/AccountService.h"

ForgetPWViewController::ForgetPWViewController(QObject* parent) : BaseViewController(parent) {}

ForgetPWViewController::~ForgetPWViewController() = default;

void ForgetPWViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The layout is built first, because the settings switches below act on views it creates.
    buildLayout();
    // A null titleStr means the page sits inside the login screen. A set one hides the form's own
    // back button and title and shows the tip instead.
    const bool settings = !titleStr_.isNull();
    form_->backButton->setHidden(settings);
    form_->titleLabel->setHidden(settings);
    tipLabel_->setHidden(!settings);
    if (settings) {
        // Pushed under the navigation bar: a plain grey page without the login pictures.
        backgroundView_->setBackgroundColor(QColor(235, 235, 242));
        form_->loginBGImageView->setHidden(true);
        form_->loginImageView->setHidden(true);
        navigationItem().titleView = NavigationTitle::make(titleStr_, ui::boldSystemFont(18));
    }
    form_->fieldBgView->setCornerRadius(5);
    form_->phoneTF->setFont(ui::systemFont(15));
    // A tap anywhere on the page ends editing.
    auto* tap = new ui::TapRecognizer(view(), [this](ui::GestureRecognizer&) { endEditing(); });
    tap->setParent(this);
}

// Frames beyond the shared phone-and-code form (points, tall screen):
//   backgroundView   (0, 0, 320, screen height), below everything
//   tipLabel         (15, 95, 290, 40) dark grey 14, two lines (settings only)
//   nextButton       (15, 275, 290, 46) "下一步"
void ForgetPWViewController::buildLayout() {
    ui::View* v = view();
    backgroundView_ = new ui::View(QRectF(QPointF(0, 0), ui::screenSize()), v);
    // 275 is the y of the next button, as listed above.
    form_ = new SmsCodeForm(v, QStringLiteral("找回密码"), 275, this);
    // The button is idle here, so this title shows at once.
    form_->nextButton->setIdleTitle(QStringLiteral("下一步"));
    connect(form_->backButton, &ui::Button::touchUpInside, this, &ForgetPWViewController::back);
    connect(form_->getVerifyCodeButton, &ui::Button::touchUpInside, this,
            &ForgetPWViewController::getVerifyCode);
    connect(form_->nextButton, &ui::Button::touchUpInside, this, &ForgetPWViewController::next);
    tipLabel_ = new ui::Label(QRectF(15, 95, 290, 40), v);
    tipLabel_->setNumberOfLines(2);
    tipLabel_->setLineBreakMode(ui::LineBreak::WordWrap);
    tipLabel_->setFont(ui::systemFont(14));
    tipLabel_->setTextColor(Qt::darkGray);
    tipLabel_->setText(QStringLiteral("请输入注册手机号，获取验证码后设置新密码"));
}

void ForgetPWViewController::getVerifyCode() {
    // The first callback asks AccountService for a code for the typed phone. The second receives
    // the returned code.
    form_->getVerifyCode([](const QString& p) { return AccountService::shared().getOtherCode(p); },
                         [this](int result) { switchTheReturnValue(result); });
}

void ForgetPWViewController::switchTheReturnValue(int result) {
    // codeRequestFailed from SmsCodeScreen decides. A success shows nothing here, and only a
    // failure shows the description of its code.
    if (!codeRequestFailed(result))
        return;
    form_->showHint(VoIPHTTPCode::retuenCodeDescription(result));
}

void ForgetPWViewController::next() {
    endEditing();
    // An empty phone is rejected here, before any code check is started.
    if (Util::isEmpty(form_->phoneTF->text())) {
        form_->hintAndShake(QStringLiteral("手机号不能为空，请重新输入"));
        return;
    }
    // The server check itself runs in nextButtonTouchInsede, through SmsCodeScreen's
    // checkCodeAfterPause.
    checkCodeAfterPause(this, [this] { nextButtonTouchInsede(); });
}

void ForgetPWViewController::nextButtonTouchInsede() {
    const QString phone = form_->phoneTF->text();
    // Checks the typed code against the typed phone; only 1 counts as proven.
    const int result = AccountService::shared().checkOtherCode(phone, form_->verifyCodeTF->text());
    if (result != 1) {
        form_->hintAndShake(VoIPHTTPCode::retuenCodeDescription(result));
        form_->nextButton->stopAcivity();
        return;
    }
    // The spinner stops on both outcomes. The timer is stopped only once the code is proven (and
    // also in back).
    form_->nextButton->stopAcivity();
    stopTimer();
    // Step 2 gets the proven phone. The unique_ptr passes ownership to push; if no navigation
    // controller is found, step 2 is destroyed when this method returns.
    auto step2 = std::make_unique<ForgetInputPWViewController>();
    step2->setPhone(phone);
    if (!titleStr_.isNull()) {
        // A set title gives step 2 its settings look.
        step2->setTitleStr(QStringLiteral("修改密码"));
        if (ui::NavigationController* nav = navigationController()) {
            // Both pages are flagged to hide the bottom bar for the push. This page's flag is
            // cleared right after, so it applies to this push alone.
            setHidesBottomBarWhenPushed(true);
            step2->setHidesBottomBarWhenPushed(true);
            nav->push(std::move(step2), true);
            setHidesBottomBarWhenPushed(false);
        }
        return;
    }
    // On the login path step 2 is pushed on the shared login screen's navigation controller.
    // Nothing happens when there is none.
    LoginViewController* login = LoginViewController::share();
    if (login && login->navigationController())
        login->navigationController()->push(std::move(step2), true);
}

void ForgetPWViewController::back() {
    endEditing();
    // Returns the login screen to its subview 0 and stops the timer.
    if (LoginViewController* login = LoginViewController::share())
        login->showSubView(0);
    stopTimer();
}
