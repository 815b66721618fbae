// SPDX-License-Identifier: GPL-3.0-or-later
// The phone-and-code form shared by the registration and reset screens: background and logo,
// back button and title, the rounded box holding the phone field, the code button and the code
// field, the next button with its spinner, the resend countdown, the hint band and the code
// request behind its confirmation. Its views belong to the parent view. Main thread only.
#pragma once

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/ResendCountdown.h"

#include <QObject>
#include <functional>

namespace ui {
class ImageView;
class Label;
class TextField;
class View;
} // namespace ui

class SmsCodeForm : public QObject {
    Q_OBJECT
public:
    // Builds into `parent`; `owner` bounds the countdown and the request's answer.
    SmsCodeForm(ui::View* parent, const QString& title, double nextButtonTop, QObject* owner);

    ui::ImageView* loginBGImageView = nullptr;
    ui::ImageView* loginImageView = nullptr;
    ui::Button* backButton = nullptr;
    ui::Label* titleLabel = nullptr;
    ui::View* fieldBgView = nullptr;
    ui::TextField* phoneTF = nullptr;
    ui::Button* getVerifyCodeButton = nullptr;
    ui::View* lineView = nullptr;
    ui::TextField* verifyCodeTF = nullptr;
    ActivityButton* nextButton = nullptr;
    ResendCountdown* countdown = nullptr;

    void endEditing();
    int hintMessageViewY() const; // the next button's bottom + 20
    void showHint(const QString& text);
    void shake();
    void hintAndShake(const QString& text);

    // Asks to send the code to `phone`. "取消" does nothing; "确定" starts the countdown, holds
    // the code button and runs `request(phone)` off the main thread; its result goes to `done`
    // on the main thread while the owner lives, after the code button takes touches again.
    void confirmAndRequest(const QString& phone, std::function<int(const QString&)> request,
                           std::function<void(int)> done);
    // The code button: ends editing and blanks the hint; an empty phone or one not 11
    // characters long gets its hint and a shake; any other goes to confirmAndRequest.
    void getVerifyCode(std::function<int(const QString&)> request, std::function<void(int)> done);

private:
    ui::View* parent_;
    QObject* owner_;
};
