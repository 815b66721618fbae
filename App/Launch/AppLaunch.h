// SPDX-License-Identifier: GPL-3.0-or-later
// The application's start-up as the dialer runs it: the product's root screens, the application
// object installed as the shared AppServices, and its life-cycle reports. Used by main, the
// guided run and the end-to-end tests, so each starts the application the same way. Main thread.
#pragma once

#include "DKVoip/AppDelegate/AppDelegate.h"
#include "DKVoip/Core/RootScreens/ProductRootScreens.h"
#include "Platform/Application/AppLifecycle.h"
#include "Platform/Foundation/Shared.h"

#include <functional>

class AppLaunch {
public:
    AppLaunch();
    AppLaunch(const AppLaunch&) = delete;
    AppLaunch& operator=(const AppLaunch&) = delete;

    // Builds the window and starts every service (didFinishLaunching), lets `windowMade` watch
    // the new window, then reports the launch (the first "did become active").
    void start(const std::function<void(ui::Window*)>& windowMade = {});

    AppDelegate& delegate() { return delegate_; }
    platform::AppLifecycle& lifecycle() { return lifecycle_; }

private:
    ProductRootScreens screens_;
    AppDelegate delegate_{screens_};
    platform::ScopedShared<AppServices> appServices_{delegate_};
    platform::AppLifecycle lifecycle_;
};
