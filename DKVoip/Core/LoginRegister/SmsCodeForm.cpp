// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"

#include "DKVoip/Core/LoginRegister/AccountPageChrome.h"
#include "DKVoip/Public/Hints/HintMessageView.h"
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "DKVoip/Public/PubAnimation/PubAnimation.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/BackgroundRunner.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/FormKeys.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextField.h"

#include <QPointer>

// Frames (points, tall screen; they fit the short one too):
//   background              (0, 0, 320, screen height)
//   back button             (10, 25, 33, 33)   "back_up", pressed "back_press.png"
//   titleLabel              (60, 25, 200, 33)  white bold 18, centred
//   logo                    (122, 70, 76, 72)
//   fieldBgView             (15, 165, 290, 90) white, radius 5
//   phoneTF                 (25, 165, 170, 44) "请输入手机号", system 15
//   getVerifyCodeButton     (205, 172, 90, 30) "获取验证码"
//   lineView                (15, 209.5, 290, 1)
//   verifyCodeTF            (25, 211, 270, 44) "请输入验证码"
//   nextButton              (15, nextButtonTop, 290, 46)
SmsCodeForm::SmsCodeForm(ui::View* parent, const QString& title, double nextButtonTop,
                         QObject* owner)
    : QObject(owner), parent_(parent), owner_(owner) {
    // The shared chrome is created first, in this order, so the fields and buttons created after
    // it stack above the background.
    loginBGImageView = AccountPageChrome::background(parent);
    backButton = AccountPageChrome::backButton(parent);
    titleLabel = AccountPageChrome::title(parent, title);
    loginImageView = AccountPageChrome::logo(parent, QRectF(122, 70, 76, 72));
    fieldBgView = AccountPageChrome::fieldBox(parent, QRectF(15, 165, 290, 90));
    phoneTF = new ui::TextField(QRectF(25, 165, 170, 44), parent);
    phoneTF->setPlaceholder(QStringLiteral("请输入手机号"));
    phoneTF->setFont(ui::systemFont(15));
    // Both fields open the number pad, but nothing here rejects non-digit text.
    phoneTF->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
    getVerifyCodeButton = new ui::Button(QRectF(205, 172, 90, 30), parent);
    getVerifyCodeButton->setBackgroundImage(
        ui::Images::named(QStringLiteral("buttun_green_normal")));
    getVerifyCodeButton->setBackgroundImage(ui::Images::named(QStringLiteral("buttun_green_press")),
                                            ui::Button::Highlighted);
    // The code button gets the same idle look the countdown restores when it ends.
    ResendCountdown::showIdle(getVerifyCodeButton);
    lineView = new ui::View(QRectF(15, 209.5, 290, 1), parent);
    lineView->setBackgroundColor(QColor(221, 221, 221));
    verifyCodeTF = new ui::TextField(QRectF(25, 211, 270, 44), parent);
    verifyCodeTF->setPlaceholder(QStringLiteral("请输入验证码"));
    verifyCodeTF->setFont(ui::systemFont(15));
    verifyCodeTF->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
    // The next button's title starts empty; each screen sets its own titles.
    nextButton = new ActivityButton(QRectF(15, nextButtonTop, 290, 46), QString(), parent);
    // The countdown is parented to the owner, not the form, so its ticks end when the owner is
    // destroyed.
    countdown = new ResendCountdown(getVerifyCodeButton, owner);
    new ui::FormKeys(parent, {phoneTF, verifyCodeTF}, nextButton);
}

void SmsCodeForm::endEditing() {
    phoneTF->resignFirstResponder();
    verifyCodeTF->resignFirstResponder();
}

int SmsCodeForm::hintMessageViewY() const {
    // With the next button at y 297 and height 46, bottom() is 343, so the hint band starts at y
    // 363.
    return int(nextButton->frame().bottom() + 20);
}

void SmsCodeForm::showHint(const QString& text) {
    // The band spans the full 320-point width and is 30 high, just below the next button.
    HintMessageView::showMessage(text, parent_, QRectF(0, hintMessageViewY(), 320, 30));
}

void SmsCodeForm::shake() {
    // Only the rounded field box shakes, not the whole form.
    PubAnimation::shakeAnimation(fieldBgView);
}

void SmsCodeForm::hintAndShake(const QString& text) {
    showHint(text);
    shake();
}

void SmsCodeForm::getVerifyCode(std::function<int(const QString&)> request,
                                std::function<void(int)> done) {
    endEditing();
    showHint(QString());
    const QString phone = phoneTF->text();
    // The empty check comes before the length check, so an empty field gets "手机号不能为空" rather than
    // the length hint.
    if (Util::isEmpty(phone)) {
        hintAndShake(QStringLiteral("手机号不能为空，请重新输入"));
        return;
    }
    if (phone.size() != 11) {
        hintAndShake(QStringLiteral("请输入11位手机号"));
        return;
    }
    confirmAndRequest(phone, std::move(request), std::move(done));
}

void SmsCodeForm::confirmAndRequest(const QString& phone,
                                    std::function<int(const QString&)> request,
                                    std::function<void(int)> done) {
    // The alert repeats the number on its own line, with "取消" as the cancel button and "确定" as the
    // single other button, which arrives as index 1.
    auto* alert = new ui::AlertView(
        QString(), QStringLiteral("验证码将会以短信发送到该手机号:\n%1").arg(phone),
        QStringLiteral("取消"), {QStringLiteral("确定")});
    // If the form is deleted before the user answers, the block returns without starting anything.
    QPointer<SmsCodeForm> self = this;
    showAlertViewWithCompleteBlock(alert, [self, phone, request, done](int index) {
        if (!self || index != 1)
            return;
        // The countdown starts before the request, so a failed request depends on `done`
        // (codeRequestFailed) to stop it. The code button ignores touches while the request is
        // pending.
        self->countdown->startTimer();
        self->getVerifyCodeButton->setUserInteractionEnabled(false);
        // The shared int carries the result from the background closure to the finishing closure.
        // It stays 0 only if the request never wrote it.
        auto result = std::make_shared<int>(0);
        // The finishing closure runs only while owner_ lives, and it checks the form again before
        // touching the button.
        ui::runInBackground(
            self->owner_, [request, phone, result] { *result = request(phone); },
            [self, done, result] {
                if (!self)
                    return;
                // Touches are restored before `done` runs, so the screen's handler sees a usable
                // button.
                self->getVerifyCodeButton->setUserInteractionEnabled(true);
                done(*result);
            });
    });
}
