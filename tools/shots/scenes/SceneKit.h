// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces the scenes share: the home screen's three tabs under the custom bar, and a plain
// coloured screen to lay views on. Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Common/HomeTabbar.h"
#include "Platform/AddressBook/AddressBook.h"
#include "Platform/UI/TabBarController.h"
#include "support/ui/ScreenHarness.h"

#include <memory>

struct HomeScene {
    ui::TabBarController* tabs = nullptr;
    HomeTabbar* bar = nullptr;
    BaseNavigationController* stacks[3] = {};
};

// Three navigation stacks ("联系人", "最近通话", "设置") under HomeTabbar, on tab 1; `recents`,
// when given, is the root of tab 1 instead of a plain titled screen.
HomeScene buildHome(ScreenHarness& harness, std::unique_ptr<ui::ViewController> recents = {});
// The made-up address book of the contacts and recents scenes: Chinese names, two numbers on
// one person, Latin names and a person without a name.
QList<platform::Person> sceneAddressBook();
// A screen of one colour as the window's root; returns its view.
ui::View* buildCanvas(ScreenHarness& harness, const QColor& color);
