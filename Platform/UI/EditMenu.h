// SPDX-License-Identifier: GPL-3.0-or-later
// The copy/paste menu pointing at a rectangle of a view (on QMenu), without blocking: centred
// on it, above it where the window leaves room, else below, never over it. Main thread only.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QMenu;

namespace ui {

class View;

struct EditAction {
    QString title;
    std::function<void()> run;
};

class EditMenu {
public:
    // `target` is in the anchor's coordinates.
    static void show(View* anchor, const QRectF& target, const QList<EditAction>& actions);
    static void hide();
    static QMenu* visibleMenu();               // null when none shows
    static bool trigger(const QString& title); // runs the shown action with that title
};

} // namespace ui
