// SPDX-License-Identifier: GPL-3.0-or-later
// What the dial pad reports: a key went down, and a held "*" or "0" asks to replace the last
// character of the number. Main thread only.
#pragma once

#include <QString>

namespace ui {
class Button;
}
class KeyboardView;

class KeyboardViewDelegate {
public:
    virtual ~KeyboardViewDelegate() = default;
    // `key`'s title is the key's character.
    virtual void didNumericKeyPressed(ui::Button* key) = 0;
    virtual void keyboardView(KeyboardView* pad, const QString& replaceLastDigitWithString) = 0;
};
