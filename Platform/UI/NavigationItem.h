// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen shows in the navigation bar while it is on top: a title or a title view, and
// custom left and right views. Main thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

struct NavigationItem {
    QString title;
    QPointer<QWidget> titleView;
    QPointer<QWidget> leftView;  // a custom left bar button (replaces the back button)
    QPointer<QWidget> rightView; // a custom right bar button
    bool hidesBackButton = false;
};

} // namespace ui
