// SPDX-License-Identifier: GPL-3.0-or-later
// The white title label the pushed account pages put in the navigation bar: 220 x 44 points,
// centred, clear background, shrinking to fit. Main thread only.
#pragma once

#include "Platform/UI/Label.h"

class NavigationTitle {
public:
    static ui::Label* make(const QString& text, const QFont& font); // owned by the caller
};
