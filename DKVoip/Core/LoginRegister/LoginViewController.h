// SPDX-License-Identifier: GPL-3.0-or-later
// The password login screen. It also hosts, inside its own view, the first step of the
// password reset (sub-view 1) and the SMS-code login (sub-view 2), switched with a flip; they
// come back through share(). Main thread only.
#pragma once

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/RootScreens.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/TextField.h"

#include <QPointer>
#include <memory>

namespace ui {
class Button;
class ImageView;
class View;
} // namespace ui
class ForgetPWViewController;
class RegisterViewController;

class LoginViewController : public LoginScreen, public ui::TextFieldDelegate {
    Q_OBJECT
public:
    explicit LoginViewController(QObject* parent = nullptr);
    ~LoginViewController() override;

    // The login screen whose view loaded last; null before any and once it is gone.
    static LoginViewController* share();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showSubView(int index) override; // 0 password view, 1 reset step 1, other SMS login
    void login();
    void loginButtonTouchInsede();
    void onVoIPEvent(const platform::Notification& notification);
    void forgetPassword();
    void messageButton();
    void back();
    void singleTapGesture();
    void startActivity();
    void stopAcivity();
    void clearSubviews();

    bool shouldChange(ui::TextField*, int start, int length, const QString& replacement) override;

    ui::View* loginView() const { return loginView_; }
    ui::TextField* phoneTextField() const { return phoneTextField_; }
    ui::TextField* passwordTextField() const { return passwordTextField_; }
    ActivityButton* loginButton() const { return loginButton_; }
    ui::Button* messageLogin() const { return messageLogin_; }
    ui::View* fieldBackView() const { return fieldBackView_; }
    ForgetPWViewController* forgetPasswordViewController() const { return forget_.get(); }
    RegisterViewController* registerVC() const { return register_.get(); }

private:
    void buildLayout();
    void flipTo(ui::View* subview, bool fromRight);
    void putOnTop(ui::View* subview);
    void showHint(const QString& text);
    void observeEvents(bool on);

    QPointer<ui::View> loginView_;
    std::unique_ptr<ForgetPWViewController> forget_;
    std::unique_ptr<RegisterViewController> register_;
    QPointer<ui::Button> backButton_;
    QPointer<ui::TextField> phoneTextField_;
    QPointer<ui::TextField> passwordTextField_;
    QPointer<ActivityButton> loginButton_;
    QPointer<ui::Button> messageLogin_;
    QPointer<ui::ImageView> loginBGImageView_;
    QPointer<ui::ImageView> loginImageView_;
    QPointer<ui::View> fieldBackView_;
    bool observing_ = false;
};
