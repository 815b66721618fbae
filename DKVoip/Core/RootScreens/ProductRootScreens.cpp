// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/RootScreens/ProductRootScreens.h"

#include "DKVoip/Core/Common/BaseViewController.h"
#include "DKVoip/Core/Settings/SettingViewController.h"

namespace {

// The login screen's place until its own screen is built: it keeps the sub-view asked for.
class EmptyLoginScreen : public LoginScreen {
public:
    void showSubView(int index) override { subView_ = index; }

private:
    int subView_ = 0;
};

} // namespace

std::unique_ptr<ui::ViewController> ProductRootScreens::makeLogin_Register_ViewController() {
    return std::make_unique<BaseViewController>();
}

std::unique_ptr<LoginScreen> ProductRootScreens::makeLoginViewController() {
    return std::make_unique<EmptyLoginScreen>();
}

std::unique_ptr<ui::ViewController> ProductRootScreens::makeContactViewController() {
    return std::make_unique<BaseViewController>();
}

std::unique_ptr<ui::ViewController> ProductRootScreens::makeLatestCallViewController() {
    return std::make_unique<BaseViewController>();
}

std::unique_ptr<ui::ViewController> ProductRootScreens::makeSettingViewController() {
    return std::make_unique<SettingViewController>();
}
