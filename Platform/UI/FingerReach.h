// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a finger could reach a widget: the keyboard stands in for fingers and goes only where
// they could. Main thread only.
#pragma once

class QWidget;

namespace ui {

// A finger at the widget's centre would land on it (or on something inside it) in its window:
// it is shown there and no other view that takes touches covers that point.
bool liesOnTop(const QWidget* widget);

} // namespace ui
