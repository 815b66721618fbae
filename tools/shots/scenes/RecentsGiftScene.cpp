// SPDX-License-Identifier: GPL-3.0-or-later
// recents.daily_gift: the daily-gift pop-up over the home screen.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Recents/EverydayGiveView.h"
#include "SceneKit.h"

namespace {

const SceneRegistration gift("recents.daily_gift", [](ScreenHarness& harness) {
    HomeScene home = buildHome(harness);
    auto* view = new EverydayGiveView(home.tabs->view()->bounds());
    home.tabs->view()->addSubview(view);
    view->show();
    harness.settle();
});

} // namespace
