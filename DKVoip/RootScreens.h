// SPDX-License-Identifier: GPL-3.0-or-later
// The screens the application object puts at the window's root, made by the screens' layer
// above it (DKVoip/Core/RootScreens) and handed in by the executable. Main thread.
#pragma once

#include "Platform/UI/ViewController.h"

#include <memory>

// The login screen: 0 shows the number and password view, 1 the forgot-password view.
class LoginScreen : public ui::ViewController {
public:
    using ui::ViewController::ViewController;
    virtual void showSubView(int index) = 0;
};

class RootScreens {
public:
    virtual ~RootScreens() = default;
    virtual std::unique_ptr<ui::ViewController> makeLogin_Register_ViewController() = 0;
    virtual std::unique_ptr<LoginScreen> makeLoginViewController() = 0;
    virtual std::unique_ptr<ui::ViewController> makeContactViewController() = 0;
    virtual std::unique_ptr<ui::ViewController> makeLatestCallViewController() = 0;
    virtual std::unique_ptr<ui::ViewController> makeSettingViewController() = 0;
};
