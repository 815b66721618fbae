// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/RegisterViewController.h"

#include "DKVoip/Core/LoginRegister/AgreementViewController.h"
#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "DKVoip/Core/LoginRegister/StoredAccount.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TapRecognizer.h"
#include "Platform/UI/TextField.h"
#include "VuDOZAD/AccountService.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

namespace {
Q_LOGGING_CATEGORY(lcRegister, "dk.register")

void alert(const QString& title, const QString& message, std::optional<QString> cancel,
           const QStringList& others, AlertCompleteBlock block) {
    showAlertViewWithCompleteBlock(new ui::AlertView(title, message, cancel, others),
                                   std::move(block));
}
} // namespace

RegisterViewController::RegisterViewController(QObject* parent) : ui::ViewController(parent) {}

RegisterViewController::~RegisterViewController() = default;

// buildLayout has to run first because it creates form_ and every view that the following lines
// and resetUI touch. The agreement checkbox starts selected. resetUI reads isMessageLogin_, so the
// mode must be set before the view loads.
void RegisterViewController::viewDidLoad() {
    buildLayout();
    isSelectedButton_->setSelected(true);
    form_->fieldBgView->setCornerRadius(5);
    form_->phoneTF->setFont(ui::systemFont(15));
    resetUI();
    // A tap anywhere on the view ends editing in both fields. The recognizer is parented to the
    // controller, so it lives exactly as long as the controller.
    auto* tap = new ui::TapRecognizer(view(), [this](ui::GestureRecognizer&) { endEditing(); });
    tap->setParent(this);
}

// Frames beyond the shared phone-and-code form (points, tall screen):
//   agreement box        (15, 265, 22, 22)  "checkbox_normal" / "checkbox_selected"
//   delcareLabel         (42, 265, 100, 22) "我已阅读并同意", white 13
//   delcareButton        (140, 265, 160, 22) "《隐私协议和条款》"
//   next/finish button   (15, 297, 290, 46) one button
//   loginDelcareLabel    (15, 400, 290, 40) white 13, as many lines as needed
void RegisterViewController::buildLayout() {
    // The form is built with an empty title because resetUI sets it. Its next button sits at y
    // 297, which matches the frame list above. form_ is the SmsCodeScreen member that the shared
    // helpers use.
    ui::View* v = view();
    form_ = new SmsCodeForm(v, QString(), 297, this);
    connect(form_->backButton, &ui::Button::touchUpInside, this, &RegisterViewController::back);
    connect(form_->getVerifyCodeButton, &ui::Button::touchUpInside, this,
            &RegisterViewController::getVerifyCode);
    connect(form_->nextButton, &ui::Button::touchUpInside, this, &RegisterViewController::next);
    // The checkbox is toggled by isSelected, and next refuses to continue while it is unselected.
    isSelectedButton_ = new ui::Button(QRectF(15, 265, 22, 22), v);
    isSelectedButton_->setImage(ui::Images::named(QStringLiteral("checkbox_normal")));
    isSelectedButton_->setImage(ui::Images::named(QStringLiteral("checkbox_selected")),
                                ui::Button::Selected);
    connect(isSelectedButton_, &ui::Button::touchUpInside, this,
            &RegisterViewController::isSelected);
    delcareLabel_ = new ui::Label(QRectF(42, 265, 100, 22), v);
    delcareLabel_->setText(QStringLiteral("我已阅读并同意"));
    delcareLabel_->setFont(ui::systemFont(13));
    delcareLabel_->setTextColor(Qt::white);
    delcareButton_ = new ui::Button(QRectF(140, 265, 160, 22), v);
    delcareButton_->setTitle(QStringLiteral("《隐私协议和条款》"));
    delcareButton_->setTitleFont(ui::systemFont(13));
    delcareButton_->setTitleColor(QColor(255, 214, 102));
    connect(delcareButton_, &ui::Button::touchUpInside, this, &RegisterViewController::showWebView);
    // The label is created without text; resetUI fills it only in SMS-login mode.
    loginDelcareLabel_ = new ui::Label(QRectF(15, 400, 290, 40), v);
    loginDelcareLabel_->setFont(ui::systemFont(13));
    loginDelcareLabel_->setTextColor(Qt::white);
}

void RegisterViewController::resetUI() {
    // The two modes show disjoint views: the checkbox, its label and the agreement link appear
    // only for registration, and the note label appears only for SMS login.
    const bool sms = isMessageLogin_;
    delcareLabel_->setHidden(sms);
    isSelectedButton_->setHidden(sms);
    delcareButton_->setHidden(sms);
    loginDelcareLabel_->setHidden(!sms);
    form_->titleLabel->setText(sms ? QStringLiteral("短信验证码登录") : QStringLiteral("注册"));
    // The next button doubles as the finish button; its idle title is "完成" in both modes.
    form_->nextButton->setIdleTitle(QStringLiteral("完成"));
    form_->nextButton->setTitle(sms ? QStringLiteral("登录") : QStringLiteral("完成"));
    if (sms) {
        loginDelcareLabel_->setNumberOfLines(0);
        loginDelcareLabel_->setLineBreakMode(ui::LineBreak::WordWrap);
        loginDelcareLabel_->setText(
            QStringLiteral("使用短信验证码登录,登录后请及时到设置页面修改密码"));
    }
}

void RegisterViewController::viewWillAppear(bool animated) {
    // The navigation bar is hidden, without animation, every time the screen appears; the form
    // supplies its own back button and title.
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
}

void RegisterViewController::getVerifyCode() {
    // The register-code request runs off the main thread inside the form, and its integer result
    // comes back on the main thread to switchTheReturnValue, but only after the user confirms the
    // number.
    platform::Analytics::shared().event(QStringLiteral("Register"), QStringLiteral("getCode"));
    form_->getVerifyCode(
        [](const QString& p) { return AccountService::shared().getRegisterCode(p); },
        [this](int result) { switchTheReturnValue(result); });
}

void RegisterViewController::switchTheReturnValue(int result) {
    // codeRequestFailed has already re-enabled the code button, and for any result other than 1 it
    // has stopped the countdown. Success returns here with nothing shown.
    if (!codeRequestFailed(result))
        return;
    if (result == 301) {
        // The QPointer makes the "登录" choice a no-op if the screen is gone before the user
        // answers. Index 1 is "登录", and back then dismisses or returns to the login sub-view.
        QPointer<RegisterViewController> self = this;
        alert(QStringLiteral("提示"), QStringLiteral("号码已存在,请直接登录"),
              QStringLiteral("取消"), {QStringLiteral("登录")}, [self](int index) {
                  if (self && index == 1)
                      self->back();
              });
        return;
    }
    // Any other failure code is turned into a hint by retuenCodeDescription.
    form_->showHint(VoIPHTTPCode::retuenCodeDescription(result));
}

void RegisterViewController::next() {
    platform::Analytics::shared().event(QStringLiteral("Register"), QStringLiteral("Next"));
    // The checks run in a fixed order: agreement, then phone length, then (inside
    // checkCodeAfterPause) an empty code. In SMS mode the checkbox is hidden but was selected in
    // viewDidLoad.
    if (!isSelectedButton_->isSelected()) {
        alert(QStringLiteral("提示"), QStringLiteral("请阅读并同意隐私条款"), std::nullopt,
              {QStringLiteral("确定")}, {});
        return;
    }
    endEditing();
    // This counts characters only, so any 11-character text passes; "1380013800" (10 characters)
    // gets the hint and a shake.
    if (form_->phoneTF->text().size() != 11) {
        form_->hintAndShake(QStringLiteral("请输入11位手机号"));
        return;
    }
    // The next button spins, and the code check runs a second later, only while this controller
    // still exists.
    checkCodeAfterPause(this, [this] { nextButtonTouchInsede(); });
}

void RegisterViewController::nextButtonTouchInsede() {
    // The code check is a direct call on the main thread, and 1 means the code is accepted.
    const int result = AccountService::shared().checkRegisterCode(form_->phoneTF->text(),
                                                                  form_->verifyCodeTF->text());
    if (result == 1) {
        // On success the countdown stops and the spinner stops before registering; on failure the
        // spinner also stops, and the field box shakes under the hint.
        stopTimer();
        form_->nextButton->stopAcivity();
        registerButtonAction();
        return;
    }
    form_->showHint(VoIPHTTPCode::retuenCodeDescription(result));
    form_->nextButton->stopAcivity();
    form_->shake();
}

QString RegisterViewController::randomPassword() {
    QString password;
    // Each pass appends one digit from 0 to 9. The result is a string, so leading zeros survive,
    // as in "042917".
    for (int i = 0; i < 6; ++i)
        password += QString::number(QRandomGenerator::system()->bounded(10));
    return password;
}

void RegisterViewController::registerButtonAction() {
    // The old hint is blanked before the call. A missing result gets the generic error hint, and a
    // result code other than 1 gets its description. The log writes 0 when there is no result.
    form_->showHint(QString());
    const QString password = randomPassword();
    const std::optional<UserInfoResult> result = AccountService::shared().registerAccount(
        form_->phoneTF->text(), form_->verifyCodeTF->text(), password);
    qCInfo(lcRegister, "%d", result ? result->resultCode() : 0);
    if (!result) {
        form_->hintAndShake(QStringLiteral("未知错误,请重试"));
        return;
    }
    if (result->resultCode() != 1) {
        form_->hintAndShake(VoIPHTTPCode::retuenCodeDescription(result->resultCode()));
        return;
    }
    if (result->isNew())
        StoredAccount::save(*result, password);
    // The account is copied so the alert's block keeps its own value after `result` goes out of
    // scope. The password is shown in the alert text.
    const UserInfoResult account = *result;
    alert(QStringLiteral("提示"),
          QStringLiteral("你可以使用手机号+密码进行登录,默认密码为:%1。请及时到设置里面修改密码。")
              .arg(password),
          std::nullopt, {QStringLiteral("确定")}, [account, password](int) {
              // Whichever button is pressed, the block stores the account and password. It then
              // logs in and shows home only when uApp() returns an app.
              StoredAccount::save(account, password);
              if (AppServices* app = uApp()) {
                  app->login();
                  app->showHome();
              }
          });
}

void RegisterViewController::isSelected() {
    // The checkbox flips between its normal and selected images, and next reads this state.
    isSelectedButton_->setSelected(!isSelectedButton_->isSelected());
}

void RegisterViewController::showWebView() {
    // The agreement screen is pushed, animated, only when a navigation controller hosts this
    // screen; otherwise nothing happens.
    if (ui::NavigationController* nav = navigationController())
        nav->push(std::make_unique<AgreementViewController>(), true);
}

void RegisterViewController::back() {
    // In SMS-login mode the login screen switches back to sub-view 0 if
    // LoginViewController::share() gives one. In registration mode the screen is dismissed,
    // animated. In both cases the countdown stops, which does nothing when it is not running.
    if (isMessageLogin_) {
        if (LoginViewController* login = LoginViewController::share())
            login->showSubView(0);
    } else {
        dismiss(true);
    }
    stopTimer();
}
