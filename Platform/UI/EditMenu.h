// SPDX-License-Identifier: GPL-3.0-or-later
// The copy/paste menu shown at a point of a view (on QMenu), without blocking. Main thread only.
#pragma once

#include <QList>
#include <QPointF>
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
    static void show(View* anchor, const QPointF& at, const QList<EditAction>& actions);
    static void hide();
    static QMenu* visibleMenu();               // null when none shows
    static bool trigger(const QString& title); // runs the shown action with that title
};

} // namespace ui
