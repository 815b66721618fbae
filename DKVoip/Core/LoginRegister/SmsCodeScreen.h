// SPDX-License-Identifier: GPL-3.0-or-later
// The steps both SMS-code screens (registration, password reset) take on their SmsCodeForm:
// ending editing, the resend countdown, and the code button's state after a code request.
// Mixed into those screens. Main thread only.
#pragma once

#include <functional>

class QObject;
class SmsCodeForm;

class SmsCodeScreen {
public:
    void endEditing();
    void startTimer();
    void Countdown();
    void stopTimer();

    SmsCodeForm* form() const { return form_; }

protected:
    // After a code request: the code button takes touches again; for a failed request the
    // countdown stops and this gives true.
    bool codeRequestFailed(int result);
    // The next button with the phone accepted: an empty code gets its hint and a shake; else
    // the button spins and `check` runs a second later while `context` lives.
    void checkCodeAfterPause(QObject* context, std::function<void()> check);

    SmsCodeForm* form_ = nullptr; // made by the screen's viewDidLoad
};
