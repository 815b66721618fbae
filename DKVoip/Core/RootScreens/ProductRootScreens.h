// SPDX-License-Identifier: GPL-3.0-or-later
// The product's root screens for the application object. Main thread.
#pragma once

#include "DKVoip/RootScreens.h"

class ProductRootScreens : public RootScreens {
public:
    std::unique_ptr<ui::ViewController> makeLogin_Register_ViewController() override;
    std::unique_ptr<LoginScreen> makeLoginViewController() override;
    std::unique_ptr<ui::ViewController> makeContactViewController() override;
    std::unique_ptr<ui::ViewController> makeLatestCallViewController() override;
    std::unique_ptr<ui::ViewController> makeSettingViewController() override;
};
