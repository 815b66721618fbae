// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Launch/AppLaunch.h"

#include "Platform/UI/Window.h"

AppLaunch::AppLaunch() {
    AppDelegate* delegate = &delegate_;
    QObject::connect(&lifecycle_, &platform::AppLifecycle::willEnterForeground, delegate,
                     [delegate] { delegate->applicationWillEnterForeground(); });
    QObject::connect(&lifecycle_, &platform::AppLifecycle::didBecomeActive, delegate,
                     [delegate] { delegate->applicationDidBecomeActive(); });
    QObject::connect(&lifecycle_, &platform::AppLifecycle::didEnterBackground, delegate,
                     [delegate] { delegate->applicationDidEnterBackground(); });
}

void AppLaunch::start(const std::function<void(ui::Window*)>& windowMade) {
    delegate_.didFinishLaunching();
    if (windowMade)
        windowMade(delegate_.window());
    lifecycle_.watch(delegate_.window());
    lifecycle_.launched();
}
