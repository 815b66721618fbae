// SPDX-License-Identifier: GPL-3.0-or-later
// Step 2 of the password reset: the new password for the phone proved in step 1; on success
// the account is stored and the session starts again. Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"

class NewPasswordForm;

class ForgetInputPWViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit ForgetInputPWViewController(QObject* parent = nullptr);
    ~ForgetInputPWViewController() override;

    QString phone() const { return phone_; }
    void setPhone(const QString& phone) { phone_ = phone; }
    QString titleStr() const { return titleStr_; }
    void setTitleStr(const QString& title) { titleStr_ = title; }

    void viewDidLoad() override;

    void done();
    // False when the text holds a character of three UTF-8 bytes (U+0800 to U+FFFF) or one
    // outside the Basic Multilingual Plane; an empty text passes.
    static bool checkPassword(const QString& text);
    void DoneButtonTouchInsede();
    void back();
    void releaseKeyBoard();
    void clearSubviews();

    NewPasswordForm* form() const { return form_; }

private:
    NewPasswordForm* form_ = nullptr;
    QString phone_;
    QString titleStr_;
};
