// SPDX-License-Identifier: GPL-3.0-or-later
// The system pasteboard's text (the desktop clipboard). Main thread only.
#pragma once

#include <QString>

namespace ui {

class Pasteboard {
public:
    static QString text(); // null when it holds no text
    static void setText(const QString& text);
};

} // namespace ui
