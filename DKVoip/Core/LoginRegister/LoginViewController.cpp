// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/LoginViewController.h"

#include "DKVoip/Core/LoginRegister/AccountPageChrome.h"
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/LoginRegister/LoginRegisterImages.h"
#include "DKVoip/Core/LoginRegister/RegisterViewController.h"
#include "DKVoip/Core/LoginRegister/StoredAccount.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/Hints/HintMessageView.h"
#include "DKVoip/Public/PubAnimation/PubAnimation.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/FormKeys.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapRecognizer.h"
#include "VuDOZAD/AccountService.h"
#include "VuDOZAD/VoIPEngine.h"

namespace {

// A function-local static QPointer clears itself when the controller is destroyed. share()
// therefore returns null instead of a dangling pointer.
QPointer<LoginViewController>& sharedLogin() {
    static QPointer<LoginViewController> instance;
    return instance;
}

// The flip transition's duration in milliseconds, for both directions.
constexpr int kFlipMs = 500;
// shouldChange refuses any edit whose start position is 16 or more.
constexpr int kEditLimit = 16;
// The band where showHint puts messages: y 310, full 320-point width, 30 high.
const QRectF kHintBand(0, 310, 320, 30);

} // namespace

LoginViewController::LoginViewController(QObject* parent) : LoginScreen(parent) {}

LoginViewController::~LoginViewController() {
    // The destructor turns the observer off. observeEvents returns early when nothing was added,
    // so this is harmless if the screen never appeared.
    observeEvents(false);
}

LoginViewController* LoginViewController::share() {
    return sharedLogin();
}

void LoginViewController::viewDidLoad() {
    // The layout must be built first, because every following line uses the fields it creates.
    buildLayout();
    sharedLogin() = this;
    // On this first call neither sub-view exists yet, so showSubView(0) only attaches loginView_
    // without a flip.
    showSubView(0);
    phoneTextField_->setText(
        platform::UserDefaults::shared().stringForKey(QStringLiteral("userName")));
    // Only the password field gets this delegate, so the 16-position limit applies to it and not
    // to the phone field.
    passwordTextField_->setDelegate(this, this);
    fieldBackView_->setCornerRadius(5);
    phoneTextField_->setFont(ui::systemFont(15));
    // The SMS-login button follows "kIsShowUserPay" as it reads at load time. Later changes to the
    // switch are not picked up here.
    messageLogin_->setHidden(
        !platform::UserDefaults::shared().boolForKey(QStringLiteral("kIsShowUserPay")));
    auto* tap =
        new ui::TapRecognizer(view(), [this](ui::GestureRecognizer&) { singleTapGesture(); });
    // Parenting the recognizer to the controller ties its lifetime to this screen.
    tap->setParent(this);
}

// Frames of the password view (points, tall screen; they fit the short one too):
//   background        (0, 0, 320, screen height)
//   back button       (10, 25, 33, 33)   "back_up", pressed "back_press.png"
//   logo              (110, 30, 100, 94)
//   fieldBackView     (15, 140, 290, 90) white, radius 5
//   phone field       (25, 140, 270, 44) "请输入手机号"
//   lineView          (15, 184.5, 290, 1)
//   password field    (25, 186, 270, 44) "请输入密码", secure
//   loginButton       (15, 244, 290, 46) "登录", spinner at (145, 23)
//   "忘记密码？"       (15, 392, 120, 30)
//   messageLogin      (185, 392, 120, 30) "短信验证码登录"
void LoginViewController::buildLayout() {
    const QSizeF screen = ui::screenSize();
    // All password-page widgets are children of this full-screen container, so putOnTop can hide
    // and show the whole page at once.
    loginView_ = new ui::View(QRectF(QPointF(0, 0), screen), view());
    ui::View* v = loginView_;
    loginBGImageView_ = AccountPageChrome::background(v);
    backButton_ = AccountPageChrome::backButton(v);
    connect(backButton_, &ui::Button::touchUpInside, this, &LoginViewController::back);
    loginImageView_ = AccountPageChrome::logo(v, QRectF(110, 30, 100, 94));
    fieldBackView_ = AccountPageChrome::fieldBox(v, QRectF(15, 140, 290, 90));
    phoneTextField_ = new ui::TextField(QRectF(25, 140, 270, 44), v);
    phoneTextField_->setPlaceholder(QStringLiteral("请输入手机号"));
    phoneTextField_->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
    auto* line = new ui::View(QRectF(15, 184.5, 290, 1), v);
    line->setBackgroundColor(QColor(221, 221, 221));
    passwordTextField_ = new ui::TextField(QRectF(25, 186, 270, 44), v);
    passwordTextField_->setPlaceholder(QStringLiteral("请输入密码"));
    passwordTextField_->setFont(ui::systemFont(15));
    passwordTextField_->setSecureTextEntry(true);
    loginButton_ = new ActivityButton(QRectF(15, 244, 290, 46), QStringLiteral("登录"), v);
    connect(loginButton_, &ui::Button::touchUpInside, this, &LoginViewController::login);
    auto* forget = new ui::Button(QRectF(15, 392, 120, 30), v);
    forget->setTitle(QStringLiteral("忘记密码？"));
    forget->setTitleColor(Qt::white);
    forget->setTitleFont(ui::systemFont(14));
    connect(forget, &ui::Button::touchUpInside, this, &LoginViewController::forgetPassword);
    messageLogin_ = new ui::Button(QRectF(185, 392, 120, 30), v);
    messageLogin_->setTitle(QStringLiteral("短信验证码登录"));
    messageLogin_->setTitleColor(Qt::white);
    messageLogin_->setTitleFont(ui::systemFont(14));
    connect(messageLogin_, &ui::Button::touchUpInside, this, &LoginViewController::messageButton);
    new ui::FormKeys(loginView_, {phoneTextField_, passwordTextField_}, loginButton_);
}

void LoginViewController::viewWillAppear(bool animated) {
    LoginScreen::viewWillAppear(animated);
    observeEvents(true);
}

void LoginViewController::viewWillDisappear(bool animated) {
    observeEvents(false);
    LoginScreen::viewWillDisappear(animated);
}

void LoginViewController::observeEvents(bool on) {
    // observing_ keeps the add and remove calls paired. A second viewWillAppear adds no duplicate
    // observer, and removal only happens after an add.
    if (on == observing_)
        return;
    observing_ = on;
    auto& center = platform::NotificationCenter::shared();
    if (!on) {
        center.removeObserver(this, QStringLiteral("VoIPEventNotification"));
        return;
    }
    center.addObserver(QStringLiteral("VoIPEventNotification"), this,
                       [this](const platform::Notification& n) { onVoIPEvent(n); });
}

void LoginViewController::showSubView(int index) {
    // The sub-views are created lazily on first request and kept for reuse. Any index other than 0
    // or 1 opens the registration screen in SMS-login mode.
    if (index == 1) {
        if (!forget_)
            forget_ = std::make_unique<ForgetPWViewController>();
        flipTo(forget_->view(), true);
        return;
    }
    if (index == 0) {
        // Before any other sub-view exists there is nothing to flip away from, so loginView_ is
        // attached directly.
        if (!forget_ && !register_) {
            view()->addSubview(loginView_);
            return;
        }
        flipTo(loginView_, false);
        return;
    }
    if (!register_) {
        register_ = std::make_unique<RegisterViewController>();
        register_->setIsMessageLogin(true);
    }
    flipTo(register_->view(), true);
}

void LoginViewController::flipTo(ui::View* subview, bool fromRight) {
    // Both pointers are guarded, so a transition finishing after the controller or the target view
    // is gone does nothing.
    QPointer<LoginViewController> self = this;
    QPointer<ui::View> target = subview;
    ui::transition(
        view(), fromRight ? ui::TransitionStyle::FlipFromRight : ui::TransitionStyle::FlipFromLeft,
        kFlipMs, [self, target] {
            if (self && target)
                self->putOnTop(target);
        });
}

// The sub-views behind the shown one are hidden, so the keyboard (Tab) never reaches their
// fields; each comes back when it is shown again.
void LoginViewController::putOnTop(ui::View* subview) {
    view()->addSubview(subview);
    subview->show();
    // Sub-views that were never created appear here as null and are skipped.
    for (ui::View* other : {loginView_.data(), forget_ ? forget_->view() : nullptr,
                            register_ ? register_->view() : nullptr}) {
        if (other && other != subview)
            other->hide();
    }
}

void LoginViewController::showHint(const QString& text) {
    HintMessageView::showMessage(text, view(), kHintBand);
}

void LoginViewController::login() {
    showHint(QStringLiteral(" "));
    platform::Analytics::shared().event(QStringLiteral("Login"), QStringLiteral("finishLogin"));
    phoneTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
    const QString phone = phoneTextField_->text();
    const QString password = passwordTextField_->text();
    // The checks run in order: empty fields, then length, then format. For example, a ten-digit
    // phone gets "请输入11位手机号" and the field box is not shaken.
    if (Util::isEmpty(phone) || Util::isEmpty(password)) {
        showHint(QStringLiteral("用户名或密码不能为空，请重新输入"));
        PubAnimation::shakeAnimation(fieldBackView_);
        return;
    }
    if (phone.size() != 11) {
        showHint(QStringLiteral("请输入11位手机号"));
        return;
    }
    // The phone must match either the phone-number or the U-number form, and the password must be
    // at least 6 characters. A valid number with a 5-character password falls through to the
    // invalid hint.
    if ((Util::isPhoneNumber(phone) || Util::isUNumber(phone)) && password.size() >= 6) {
        startActivity();
        // The spinner starts now and the account request runs one second later. The scheduler call
        // is bound to this controller.
        platform::Scheduler::shared().after(1000, this, [this] { loginButtonTouchInsede(); });
        return;
    }
    showHint(QStringLiteral("无效的账号或密码，请重新输入"));
    PubAnimation::shakeAnimation(fieldBackView_);
}

void LoginViewController::loginButtonTouchInsede() {
    const QString password = passwordTextField_->text();
    const std::optional<UserInfoResult> result =
        AccountService::shared().getUserInfo(phoneTextField_->text(), password);
    // Result code 1 stores the account and starts the engine login. The spinner keeps turning
    // until onVoIPEvent reports back.
    if (result && result->resultCode() == 1) {
        StoredAccount::save(*result, password);
        if (UConfig::hasUserInfo())
            VoIPEngine::shared().login(UConfig::getUNumber(), UConfig::getPassword());
        return; // busy until the engine answers
    }
    // A missing result is described as code 0.
    const int code = result ? result->resultCode() : 0;
    // This hint is placed 60 points below the login button: 244 + 46 + 60 gives y 350, below
    // kHintBand's 310.
    const double top = loginButton_->frame().bottom() + 60;
    HintMessageView::showMessage(VoIPHTTPCode::retuenCodeDescription(code), view(),
                                 QRectF(0, top, 320, 30));
    PubAnimation::shakeAnimation(fieldBackView_);
    stopAcivity();
}

void LoginViewController::onVoIPEvent(const platform::Notification& notification) {
    const int event = notification.userInfo.value(QStringLiteral("KVoIPEvent")).toInt();
    // Event 0 leads to the home screen. Event 1 shows a failure hint, with status 403 getting the
    // wrong-password text. Any other event is ignored.
    if (event == 0) {
        // Observation stops before showHome, so later engine events no longer reach this screen.
        observeEvents(false);
        if (AppServices* app = uApp())
            app->showHome();
        clearSubviews();
        stopAcivity();
    } else if (event == 1) {
        const int status = notification.userInfo.value(QStringLiteral("KVoIPEventInfo")).toInt();
        showHint(status == 403 ? QStringLiteral("密码错误,用户验证失败")
                               : QStringLiteral("登录失败"));
        stopAcivity();
    }
}

void LoginViewController::forgetPassword() {
    platform::Analytics::shared().event(QStringLiteral("Login"), QStringLiteral("forgetPassword"));
    // The keyboard is dismissed before the flip to the reset page.
    phoneTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
    showSubView(1);
}

void LoginViewController::messageButton() {
    showSubView(2);
}

void LoginViewController::back() {
    dismiss(true);
}

void LoginViewController::singleTapGesture() {
    // QPointer guards cover a tap that arrives after a field is destroyed.
    if (phoneTextField_)
        phoneTextField_->resignFirstResponder();
    if (passwordTextField_)
        passwordTextField_->resignFirstResponder();
}

void LoginViewController::startActivity() {
    if (loginButton_)
        loginButton_->startActivity();
}

void LoginViewController::stopAcivity() {
    if (loginButton_)
        loginButton_->stopAcivity();
}

void LoginViewController::clearSubviews() {
    AccountPageChrome::clearSubviews(view());
}

bool LoginViewController::shouldChange(ui::TextField*, int start, int, const QString&) {
    // Only the start position is checked. With 16 characters typed, appending (start 16) is
    // refused, while deleting the last one (start 15) is allowed.
    return start < kEditLimit;
}
