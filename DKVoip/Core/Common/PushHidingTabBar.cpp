// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/PushHidingTabBar.h"

#include "Platform/UI/NavigationController.h"

void pushHidingTabBar(ui::ViewController& from, std::unique_ptr<ui::ViewController> screen) {
    ui::NavigationController* nav = from.navigationController();
    // With no navigation stack, `screen` is never moved and is destroyed as this returns.
    if (!nav)
        return;
    // The flag is on only around this push, so the pushed screen hides the bar while later pushes
    // from `from` keep it.
    from.setHidesBottomBarWhenPushed(true);
    nav->push(std::move(screen), true);
    from.setHidesBottomBarWhenPushed(false);
}
