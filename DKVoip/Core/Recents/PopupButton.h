// SPDX-License-Identifier: GPL-3.0-or-later
// The blue rounded action button of the minutes pop-ups. Main thread only.
#pragma once

#include "Platform/UI/Button.h"

// White bold title of `points` on RGB 62, 128, 215, corner radius 5.
ui::Button* makePopupButton(QWidget* parent, const QRectF& frame, const QString& title,
                            double points);
