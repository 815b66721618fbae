// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/RootScreens/ProductRootScreens.h"

#include "DKVoip/Core/Contacts/ContactViewController.h"
#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Core/LoginRegister/Login_Register_ViewController.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "DKVoip/Core/Settings/SettingViewController.h"

// Each factory returns a new, unshared instance that the caller owns through the unique_ptr.
std::unique_ptr<ui::ViewController> ProductRootScreens::makeLogin_Register_ViewController() {
    return std::make_unique<Login_Register_ViewController>();
}

// The login screen is returned through the LoginScreen type rather than ui::ViewController, so the
// caller can use that interface without casting.
std::unique_ptr<LoginScreen> ProductRootScreens::makeLoginViewController() {
    return std::make_unique<LoginViewController>();
}

std::unique_ptr<ui::ViewController> ProductRootScreens::makeContactViewController() {
    return std::make_unique<ContactViewController>();
}

// The recents tab's controller is the screen that builds the title clock and search rows.
std::unique_ptr<ui::ViewController> ProductRootScreens::makeLatestCallViewController() {
    return std::make_unique<LatestCallViewController>();
}

std::unique_ptr<ui::ViewController> ProductRootScreens::makeSettingViewController() {
    return std::make_unique<SettingViewController>();
}
