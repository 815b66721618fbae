// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/FingerReach.h"

#include <QWidget>

namespace ui {

bool liesOnTop(const QWidget* widget) {
    if (!widget || !widget->isVisible())
        return false;
    const QWidget* top = widget->window();
    // The window is hit-tested at the widget's centre. Another widget covering that point returns
    // something other than the widget or one of its descendants.
    const QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
    return hit == widget || widget->isAncestorOf(hit);
}

} // namespace ui
