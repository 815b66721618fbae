// SPDX-License-Identifier: GPL-3.0-or-later
// Finger actions and look-ups for screen tests: taps that go where a finger would land (the
// front-most view taking touches), typing, alert buttons, table texts and window pictures.
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

namespace ui {
class Button;
class TableView;
class TextField;
class View;
class Window;
} // namespace ui

// A press and release at the view's centre, delivered to whatever lies on top there.
void tap(ui::View* view);
// The mouse wheel turned `notches` clicks towards the user (content moves up, later rows come
// into view) over the view's centre, delivered to whatever lies on top there.
void turnWheel(ui::View* view, int notches);
// A press at the view's centre, a drag 100 points to the left and the release, as a finger
// swipes a row aside; delivered to whatever lies on top there.
void swipeLeft(ui::View* view);
// The visible button with this title (alerts first, then the window's screens); false if none.
bool tapButtonTitled(const QString& title);
ui::Button* findButtonTitled(const QString& title);
void typeInto(ui::TextField* field, const QString& text);
// Keys of the keyboard, delivered through the key window as a person's typing is: they reach
// whatever has the keyboard focus there (or the window itself). Latin-1 text only.
void typeKeys(const QString& text);
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void releaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void clickKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A held key's repeat as the keyboard sends it: a release and a press, both marked repeated.
void repeatKey(Qt::Key key);
// One physical key as the desktop's keyboard reports it, with its native scan code: `key` and
// `modifiers` are what it types at that moment (the key of "8" types "*" while Shift is down).
void pressScannedKey(quint32 scanCode, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void releaseScannedKey(quint32 scanCode, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
// A US keyboard's shifted character typed with Shift let go before the key or after it: "*"
// (the key of "8") or "#" (the key of "3").
void typeShifted(QChar character, bool shiftReleasedFirst);
// Taps the button of the top alert titled `title`; false when there is none.
bool tapAlertButton(const QString& title);
// The row under a pointer resting over the table's centre (-1: none) and how far down into
// that row the pointer is, in points.
struct RowUnderPointer {
    int row = -1;
    double depth = 0;
};
RowUnderPointer rowUnderPointer(ui::TableView* table);
// Each visible row's texts, "text|detail" (detail left out when empty), top to bottom.
QStringList rowTexts(ui::TableView* table);
// The key window with its overlays as a PNG file; false when it cannot be written.
bool grabPng(const QString& path);
