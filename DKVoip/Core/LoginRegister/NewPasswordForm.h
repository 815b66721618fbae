// SPDX-License-Identifier: GPL-3.0-or-later
// The new-password form of the reset's step 2 and of the chosen-password registration:
// pictures, back button and title, the rounded box with the password field and the eye
// button, the done button with its spinner; the eye toggle, the text kept across toggles and
// the 16-position edit limit. Its views belong to the parent view. Main thread only.
#pragma once

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "Platform/UI/TextField.h"

#include <QObject>

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

class NewPasswordForm : public QObject, public ui::TextFieldDelegate {
    Q_OBJECT
public:
    NewPasswordForm(ui::View* parent, const QString& title, QObject* owner);

    ui::ImageView* loginBGImageView = nullptr;
    ui::ImageView* loginImageView = nullptr;
    ui::Button* backButton = nullptr;
    ui::Label* titleLabel = nullptr;
    ui::View* backgroundView = nullptr;
    ui::View* fieldBgView = nullptr;
    ui::TextField* passwordTextField = nullptr;
    ui::Button* eyeButton = nullptr;
    ActivityButton* doneButton = nullptr;

    void eyeButtonPressed();
    void changePassword();
    bool shouldChange(ui::TextField*, int start, int length, const QString& replacement) override;
    bool isEyeBtnPress() const { return isEyeBtnPress_; }

    // The hint band 50 points below the done button, and the shake of the rounded box.
    void hintAndShake(const QString& text);
    void showHint(const QString& text);

private:
    ui::View* parent_;
    bool isEyeBtnPress_ = false;
    QString password_; // the text at the last eye toggle
    QString strLast_;  // the replacement of the last edit asked for
    int flag_ = 0;     // eye toggles since the saved text was put back
};
