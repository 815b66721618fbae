// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"

#include "DKVoip/Core/LoginRegister/AccountPageChrome.h"
#include "DKVoip/Public/Hints/HintMessageView.h"
#include "DKVoip/Public/PubAnimation/PubAnimation.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/FormKeys.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"

namespace {
constexpr int kEditLimit = 16;
}

// Frames (points, tall screen; they fit the short one too):
//   backgroundView / background  (0, 0, 320, screen height)
//   back button                  (10, 25, 33, 33) "back_up", pressed "back_press.png"
//   titleLabel                   (60, 25, 200, 33) white bold 18, centred
//   logo                         (122, 70, 76, 72)
//   fieldBgView                  (15, 165, 290, 44) white, radius 5
//   password field               (25, 165, 220, 44) "请输入6-16位密码", secure
//   eye button                   (255, 172, 40, 30) "eye_close" / selected "eye_open"
//   doneButton                   (15, 230, 290, 46) "确定"
NewPasswordForm::NewPasswordForm(ui::View* parent, const QString& title, QObject* owner)
    : QObject(owner), parent_(parent) {
    const QSizeF screen = ui::screenSize();
    backgroundView = new ui::View(QRectF(QPointF(0, 0), screen), parent);
    loginBGImageView = AccountPageChrome::background(parent);
    backButton = AccountPageChrome::backButton(parent);
    titleLabel = AccountPageChrome::title(parent, title);
    loginImageView = AccountPageChrome::logo(parent, QRectF(122, 70, 76, 72));
    fieldBgView = AccountPageChrome::fieldBox(parent, QRectF(15, 165, 290, 44));
    passwordTextField = new ui::TextField(QRectF(25, 165, 220, 44), parent);
    passwordTextField->setPlaceholder(QStringLiteral("请输入6-16位密码"));
    passwordTextField->setFont(ui::systemFont(15));
    passwordTextField->setSecureTextEntry(true);
    passwordTextField->setDelegate(this, this);
    connect(passwordTextField, &ui::TextField::editingChanged, this,
            &NewPasswordForm::changePassword);
    eyeButton = new ui::Button(QRectF(255, 172, 40, 30), parent);
    eyeButton->setImage(ui::Images::named(QStringLiteral("eye_close")));
    eyeButton->setImage(ui::Images::named(QStringLiteral("eye_open")), ui::Button::Selected);
    connect(eyeButton, &ui::Button::touchUpInside, this, &NewPasswordForm::eyeButtonPressed);
    doneButton = new ActivityButton(QRectF(15, 230, 290, 46), QStringLiteral("确定"), parent);
    new ui::FormKeys(parent, {passwordTextField}, doneButton);
}

void NewPasswordForm::eyeButtonPressed() {
    isEyeBtnPress_ = !isEyeBtnPress_;
    eyeButton->setSelected(isEyeBtnPress_);
    passwordTextField->setSecureTextEntry(!isEyeBtnPress_);
    passwordTextField->becomeFirstResponder();
    password_ = passwordTextField->text();
    ++flag_;
}

// A password field here keeps its text when secure entry comes back, so putting the saved
// text back only resets the toggle count; the edit itself already continues the saved text.
void NewPasswordForm::changePassword() {
    if (!password_.isEmpty() && flag_ != 0 && !isEyeBtnPress_)
        flag_ = 0;
}

bool NewPasswordForm::shouldChange(ui::TextField*, int start, int, const QString& replacement) {
    strLast_ = replacement;
    return start < kEditLimit;
}

void NewPasswordForm::showHint(const QString& text) {
    HintMessageView::showMessage(text, parent_,
                                 QRectF(0, doneButton->frame().bottom() + 50, 320, 30));
}

void NewPasswordForm::hintAndShake(const QString& text) {
    showHint(text);
    PubAnimation::shakeAnimation(fieldBgView);
}
