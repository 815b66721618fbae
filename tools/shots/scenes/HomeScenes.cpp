// SPDX-License-Identifier: GPL-3.0-or-later
// home.tab0, home.tab1, home.tab2: the home bar after tapping into each tab.
#include "../SceneRegistry.h"
#include "SceneKit.h"
#include "support/ui/Touch.h"

namespace {

void buildTab(ScreenHarness& harness, int tab) {
    HomeScene home = buildHome(harness);
    ui::Button* buttons[] = {home.bar->contactButton(), home.bar->latestCallButton(),
                             home.bar->settingButton()};
    tap(buttons[tab]);
}

const SceneRegistration tab0("home.tab0", [](ScreenHarness& h) { buildTab(h, 0); });
const SceneRegistration tab1("home.tab1", [](ScreenHarness& h) { buildTab(h, 1); });
const SceneRegistration tab2("home.tab2", [](ScreenHarness& h) { buildTab(h, 2); });

} // namespace
