// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/SmsCodeScreen.h"

#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/TextField.h"

void SmsCodeScreen::endEditing() {
    // Every forwarder dereferences form_, so each one is valid only after the screen's viewDidLoad
    // has created the form.
    form_->endEditing();
}

void SmsCodeScreen::startTimer() {
    form_->countdown->startTimer();
}

void SmsCodeScreen::Countdown() {
    form_->countdown->Countdown();
}

void SmsCodeScreen::stopTimer() {
    form_->countdown->stopTimer();
}

bool SmsCodeScreen::codeRequestFailed(int result) {
    form_->getVerifyCodeButton->setUserInteractionEnabled(true);
    // 1 is the only result treated as success.
    if (result == 1)
        return false;
    stopTimer();
    return true;
}

void SmsCodeScreen::checkCodeAfterPause(QObject* context, std::function<void()> check) {
    if (Util::isEmpty(form_->verifyCodeTF->text())) {
        form_->hintAndShake(QStringLiteral("验证码不能为空，请重新输入"));
        return;
    }
    form_->nextButton->startActivity();
    // The spinner keeps turning until `check` stops it. If `context` is destroyed within the
    // second, `check` is dropped.
    platform::Scheduler::shared().after(1000, context, std::move(check));
}
