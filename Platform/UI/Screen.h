// SPDX-License-Identifier: GPL-3.0-or-later
// The phone screen the window imitates: 320 points wide, tall (568) or short (480). Points are
// Qt logical pixels. Main thread; set before a screen is built.
#pragma once

#include <QSizeF>

namespace ui {

enum class Screen { Tall, Short };

void setScreen(Screen screen);
Screen screen();
QSizeF screenSize(); // 320 x 568 or 320 x 480
// The imitated system's major version: screens take its "7 or later" branches.
int systemVersion();

inline constexpr double kStatusBarHeight = 20;
inline constexpr double kNavigationBarHeight = 44;
inline constexpr double kTopBarsHeight = 64; // status strip and navigation bar
inline constexpr double kTabBarHeight = 49;

} // namespace ui
