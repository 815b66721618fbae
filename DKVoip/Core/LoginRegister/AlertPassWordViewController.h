// SPDX-License-Identifier: GPL-3.0-or-later
// A "修改密码" page with old- and new-password fields and a confirm button that does nothing.
// Nothing in the program opens it. Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"

class DKTextField;

class AlertPassWordViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit AlertPassWordViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void comfirmTo() {}
    void backToSet(); // dismisses the page when it was presented
    void touchesBegan();

    DKTextField* oldPWTextField() const { return oldPWTextField_; }
    DKTextField* newPWTextField() const { return newPWTextField_; }

private:
    DKTextField* makeField(double y, int tag, const QString& placeholder);

    DKTextField* oldPWTextField_ = nullptr;
    DKTextField* newPWTextField_ = nullptr;
};
