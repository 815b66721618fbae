// SPDX-License-Identifier: GPL-3.0-or-later
// Step 1 of the password reset: proves the phone number with an SMS code of the reset type.
// Shown inside the login screen (no titleStr) or pushed from settings (titleStr set before
// the view loads). Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"
#include "DKVoip/Core/LoginRegister/SmsCodeScreen.h"

namespace ui {
class Label;
class View;
} // namespace ui

class ForgetPWViewController : public BaseViewController, public SmsCodeScreen {
    Q_OBJECT
public:
    explicit ForgetPWViewController(QObject* parent = nullptr);
    ~ForgetPWViewController() override;

    QString titleStr() const { return titleStr_; }
    void setTitleStr(const QString& title) { titleStr_ = title; }

    void viewDidLoad() override;

    void getVerifyCode();
    void switchTheReturnValue(int result);
    void next();
    void nextButtonTouchInsede();
    void back();

    ui::Label* tipLabel() const { return tipLabel_; }
    ui::View* backgroundView() const { return backgroundView_; }

private:
    void buildLayout();

    ui::Label* tipLabel_ = nullptr;
    ui::View* backgroundView_ = nullptr;
    QString titleStr_;
};
