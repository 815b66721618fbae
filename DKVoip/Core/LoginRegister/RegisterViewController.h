// SPDX-License-Identifier: GPL-3.0-or-later
// Registration (presented from the welcome screen) and SMS-code login (hosted by the login
// screen): SMS code, code check, then register-or-login with a generated six-digit password
// that the user is shown once. Main thread only.
#pragma once

#include "DKVoip/Core/LoginRegister/SmsCodeScreen.h"
#include "Platform/UI/ViewController.h"

#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

class RegisterViewController : public ui::ViewController, public SmsCodeScreen {
    Q_OBJECT
public:
    explicit RegisterViewController(QObject* parent = nullptr);
    ~RegisterViewController() override;

    bool isMessageLogin() const { return isMessageLogin_; }
    void setIsMessageLogin(bool messageLogin) { isMessageLogin_ = messageLogin; } // before load

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void resetUI();
    void getVerifyCode();
    void switchTheReturnValue(int result);
    void next();
    void nextButtonTouchInsede();
    void registerButtonAction();
    static QString randomPassword(); // six digits 0-9 from the system's secure generator
    void isSelected();
    void showWebView();
    void back();

    ui::Button* isSelectedButton() const { return isSelectedButton_; }
    ui::Label* delcareLabel() const { return delcareLabel_; }
    ui::Button* delcareButton() const { return delcareButton_; }
    ui::Label* loginDelcareLabel() const { return loginDelcareLabel_; }

private:
    void buildLayout();

    ui::Button* isSelectedButton_ = nullptr;
    ui::Label* delcareLabel_ = nullptr;
    ui::Button* delcareButton_ = nullptr;
    ui::Label* loginDelcareLabel_ = nullptr;
    bool isMessageLogin_ = false;
};
