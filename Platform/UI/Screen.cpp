// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Screen.h"

namespace ui {

namespace {
// Tall until setScreen picks another.
Screen currentScreen = Screen::Tall;
}

void setScreen(Screen screen) {
    currentScreen = screen;
}

Screen screen() {
    return currentScreen;
}

QSizeF screenSize() {
    // Width is always 320; only the height depends on the screen.
    return currentScreen == Screen::Tall ? QSizeF(320, 568) : QSizeF(320, 480);
}

int systemVersion() {
    // Fixed at 7.
    return 7;
}

} // namespace ui
