// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/SmsCodeScreen.h"

#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "Platform/UI/Button.h"

void SmsCodeScreen::endEditing() {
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
    if (result == 1)
        return false;
    stopTimer();
    return true;
}
