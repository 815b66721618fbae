// SPDX-License-Identifier: GPL-3.0-or-later
// Pushes a screen onto the navigation stack of `from` with the home tab bar hidden for it, as
// the tabs' screens open their detail screens. Main thread only.
#pragma once

#include "Platform/UI/ViewController.h"

#include <memory>

// Nothing when `from` is in no navigation stack.
void pushHidingTabBar(ui::ViewController& from, std::unique_ptr<ui::ViewController> screen);
