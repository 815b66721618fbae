// SPDX-License-Identifier: GPL-3.0-or-later
// The navigation title of the contact screens: a 220 x 44 label, bold 19 pt white, centred,
// shrinking to fit. Main thread only.
#pragma once

#include <QString>

namespace ui {
class Label;
}

ui::Label* makeTitleLabel(const QString& title);
