// SPDX-License-Identifier: GPL-3.0-or-later
// The last step of a registration in which the user chooses the password (6 to 16
// characters), run with the phone number and SMS code its presenter hands over. Nothing in
// the program opens it. Main thread only.
#pragma once

#include "Platform/UI/ViewController.h"

class NewPasswordForm;
class UserInfoResult;

class RegisterInputPWViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit RegisterInputPWViewController(QObject* parent = nullptr);
    ~RegisterInputPWViewController() override;

    QString phone() const { return phone_; }
    void setPhone(const QString& phone) { phone_ = phone; }
    QString authCode() const { return authCode_; }
    void setAuthCode(const QString& code) { authCode_ = code; }

    void viewDidLoad() override;

    void back();
    void done();
    void DoneButtonTouchInsede();

    NewPasswordForm* form() const { return form_; }

private:
    static void storeAndEnter(const UserInfoResult& result, const QString& password);

    NewPasswordForm* form_ = nullptr;
    QString phone_;
    QString authCode_;
};
