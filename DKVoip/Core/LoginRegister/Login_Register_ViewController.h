// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome screen, the window's root while no account is stored: slogan, one-tap
// registration while the feature switch "kIsShowUserPay" is on, and login. Main thread only.
#pragma once

#include "Platform/UI/ViewController.h"

namespace ui {
class Button;
}

class Login_Register_ViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit Login_Register_ViewController(QObject* parent = nullptr);
    ~Login_Register_ViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loginButtonAction();    // presents the login screen
    void registerButtonAction(); // presents registration
    void onSwitchGet();          // brings the register button in line with the switch

    ui::Button* registerButton() const { return registerButton_; }
    bool hasRegisterButton() const { return hasRegisterButton_; }

private:
    void buildLayout();
    ui::Button* makeWideButton(double bottomOffset, const QString& title, const QString& images);
    void presentWrapped(std::unique_ptr<ui::ViewController> screen);

    QPointer<ui::Button> registerButton_;
    bool hasRegisterButton_ = false;
    bool observingSwitch_ = false;
};
