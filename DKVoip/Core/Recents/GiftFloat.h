// SPDX-License-Identifier: GPL-3.0-or-later
// The "+ 20" box that floats up over the home screen when the daily gift is taken: it rises
// from the bottom edge while turning opaque (1.5 s), then fades (1.0 s) and is removed.
// Main thread only.
#pragma once

#include "Platform/UI/Label.h"

class GiftFloat {
public:
    // Starts the float on `parent` (the tab-bar controller's view); returns the box.
    static ui::Label* show(ui::View* parent);
};
