// SPDX-License-Identifier: GPL-3.0-or-later
// A short message on the window's overlay layer that fades out by itself; it takes no
// touches. Main thread only.
#pragma once

#include <QString>

namespace ui {

class View;

class Toast {
public:
    enum class Position { Bottom, Center };
    // Shows `text` for `ms`, then fades it out over 0.3 s. Returns the toast's view (it deletes
    // itself), or null without a window.
    static View* show(const QString& text, Position position = Position::Bottom, int ms = 2000);
};

} // namespace ui
