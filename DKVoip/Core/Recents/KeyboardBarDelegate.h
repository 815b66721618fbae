// SPDX-License-Identifier: GPL-3.0-or-later
// What the dial pad's bar reports; every operation is optional. Main thread only.
#pragma once

namespace ui {
class Button;
}

class KeyboardBarDelegate {
public:
    virtual ~KeyboardBarDelegate() = default;
    virtual void didDialKeyPressed(ui::Button*) {} // declared for callers; the bar never sends it
    virtual void didBackspaceKeyPressed() {}
    virtual void didBackspaceKeyReleased() {}
    virtual void didDialKeyPressed() {}
};
