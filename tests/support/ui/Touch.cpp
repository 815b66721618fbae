// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/Touch.h"

#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Where a pointer over the view's centre lands: the front-most widget there, and the point in it.
struct Spot {
    QWidget* target;
    QPoint local;
};

// The view's centre is mapped into its top-level window, and the child found there is the target.
// For example, a 100x40 view at (10,20) has centre (49,19) and window point (59,39); a widget
// covering the view is hit instead of the view.
Spot pointerOver(ui::View* view) {
    QWidget* top = view->window();
    const QPoint at = view->mapTo(top, view->rect().center());
    QWidget* target = top->childAt(at);
    if (!target)
        target = top;
    return {target, target->mapFrom(top, at)};
}

} // namespace

void tap(ui::View* view) {
    // A null or hidden view is ignored without failing the test.
    if (!view || !view->isVisible())
        return;
    const Spot spot = pointerOver(view);
    // Press and release happen at the same point with no movement, so the widget sees a click.
    // Events the click posted run before the function returns.
    QTest::mousePress(spot.target, Qt::LeftButton, {}, spot.local);
    QTest::mouseRelease(spot.target, Qt::LeftButton, {}, spot.local);
    QApplication::processEvents();
}

void turnWheel(ui::View* view, int notches) {
    if (!view || !view->isVisible())
        return;
    const Spot spot = pointerOver(view);
    constexpr int kEighthDegreesPerNotch = 120; // as a wheel mouse reports one click
    // A turn from the device goes up from the widget under the pointer until one takes it; Qt
    // does that only for events of the window system, so it is done here.
    QPoint local = spot.local;
    for (QWidget* widget = spot.target; widget; widget = widget->parentWidget()) {
        // Positive notches turn down, because the vertical angle delta is -120 per notch; for
        // example, 2 notches give -240.
        QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(),
                          QPoint(0, -kEighthDegreesPerNotch * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event passes upward only until one widget accepts it, and never beyond the top-level
        // window.
        if (QApplication::sendEvent(widget, &wheel) && wheel.isAccepted())
            break;
        if (widget->isWindow())
            break;
        // The point is moved into the parent's coordinates before the parent gets the same turn.
        local = widget->mapToParent(local);
    }
    QApplication::processEvents();
}

void swipeLeft(ui::View* view) {
    if (!view || !view->isVisible())
        return;
    const Spot spot = pointerOver(view);
    QTest::mousePress(spot.target, Qt::LeftButton, {}, spot.local);
    // The pointer moves left in five 20-pixel steps 5 ms apart, then releases 100 pixels left of
    // the press point, so the widget sees a drag rather than a jump.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(spot.target, spot.local - QPoint(step * 20, 0), 5);
    QTest::mouseRelease(spot.target, Qt::LeftButton, {}, spot.local - QPoint(100, 0), 5);
    QApplication::processEvents();
}

namespace {

ui::Button* findIn(QWidget* root, const QString& title) {
    // Returns the first visible button whose current title matches exactly, in findChildren's
    // order.
    for (ui::Button* b : root->findChildren<ui::Button*>()) {
        if (b->isVisible() && b->currentTitle() == title)
            return b;
    }
    return nullptr;
}

} // namespace

ui::Button* findButtonTitled(const QString& title) {
    ui::Window* window = ui::Window::keyWindow();
    if (!window)
        return nullptr;
    // While any alert is visible only the last one is searched, so a button on the screen behind
    // it is never found.
    const QList<ui::AlertView*> alerts = ui::AlertView::visibleAlerts();
    if (!alerts.isEmpty())
        return alerts.back()->buttonTitled(title);
    const QList<QWidget*> overlays = window->overlays();
    // Overlays are searched from last to first, then the window itself.
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        if (ui::Button* b = findIn(*it, title))
            return b;
    }
    return findIn(window, title);
}

bool tapButtonTitled(const QString& title) {
    ui::Button* button = findButtonTitled(title);
    // Returns false only when no button was found; true does not mean the tap changed anything.
    if (!button)
        return false;
    tap(button);
    return true;
}

bool tapAlertButton(const QString& title) {
    return ui::AlertView::tapAlertButton(title);
}

void typeInto(ui::TextField* field, const QString& text) {
    if (!field)
        return;
    field->becomeFirstResponder();
    QTest::keyClicks(field->lineEdit(), text);
    QApplication::processEvents();
}

namespace {

QWindow* keyboardWindow() {
    ui::Window* window = ui::Window::keyWindow();
    return window ? window->windowHandle() : nullptr;
}

} // namespace

void typeKeys(const QString& text) {
    QWindow* window = keyboardWindow();
    if (!window)
        return;
    // Keys go to the key window's QWindow, so Qt routes each one to the focused widget as it would
    // real input.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    QApplication::processEvents();
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWindow* window = keyboardWindow())
        QTest::keyPress(window, key, modifiers);
    QApplication::processEvents();
}

void releaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWindow* window = keyboardWindow())
        QTest::keyRelease(window, key, modifiers);
    QApplication::processEvents();
}

void clickKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    pressKey(key, modifiers);
    releaseKey(key, modifiers);
}

namespace {

// What QTest cannot say of a key (a repeat, a scan code) goes straight to the keyboard focus.
void sendToFocus(QKeyEvent& event) {
    // The focused widget takes the event. Without one the key window takes it, and with neither
    // the event is dropped.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = ui::Window::keyWindow();
    if (target)
        QApplication::sendEvent(target, &event);
}

void sendScanned(QEvent::Type type, quint32 scanCode, Qt::Key key,
                 Qt::KeyboardModifiers modifiers) {
    // Only keys below 0x100 carry text, namely the character equal to their code, so Qt::Key_3
    // gives "3". Shift and other special keys get empty text.
    const QString text = key < 0x100 ? QString(QChar(key)) : QString();
    QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
    sendToFocus(event);
    QApplication::processEvents();
}

} // namespace

void repeatKey(Qt::Key key) {
    for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
        // Sends a release, then a press, both flagged as auto-repeat.
        QKeyEvent event(type, key, Qt::NoModifier, QString(), true);
        sendToFocus(event);
    }
    QApplication::processEvents();
}

RowUnderPointer rowUnderPointer(ui::TableView* table) {
    // The offset is the centre's height within its row in content coordinates. For example, centre
    // y 199, content offset 300 and row top 480 give 19.
    const QPointF at = table->rect().center();
    const std::optional<ui::IndexPath> ip = table->indexPathForRowAtPoint(at);
    if (!ip)
        return {};
    return {ip->row, at.y() + table->contentOffset().y() - table->rectForRow(*ip).top()};
}

void pressScannedKey(quint32 scanCode, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    sendScanned(QEvent::KeyPress, scanCode, key, modifiers);
}

void releaseScannedKey(quint32 scanCode, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    sendScanned(QEvent::KeyRelease, scanCode, key, modifiers);
}

void typeShifted(QChar character, bool shiftReleasedFirst) {
    constexpr quint32 kShift = 50; // X keycodes of a US keyboard
    // Any character other than '*' is typed as '#'.
    const bool star = character == QLatin1Char('*');
    const quint32 scanCode = star ? 17 : 12;
    const Qt::Key shifted = star ? Qt::Key_Asterisk : Qt::Key_NumberSign;
    const Qt::Key plain = star ? Qt::Key_8 : Qt::Key_3;
    pressScannedKey(kShift, Qt::Key_Shift, Qt::ShiftModifier);
    pressScannedKey(scanCode, shifted, Qt::ShiftModifier);
    // When shift is released first, the character key comes up as its plain key with no modifier.
    // Otherwise it is released still shifted, and shift is released after it.
    if (shiftReleasedFirst) {
        releaseScannedKey(kShift, Qt::Key_Shift);
        releaseScannedKey(scanCode, plain);
    } else {
        releaseScannedKey(scanCode, shifted, Qt::ShiftModifier);
        releaseScannedKey(kShift, Qt::Key_Shift);
    }
}

QStringList rowTexts(ui::TableView* table) {
    QStringList rows;
    if (!table)
        return rows;
    QList<ui::IndexPath> paths = table->visibleIndexPaths();
    // Rows are sorted with IndexPath's ordering, so they come out in a fixed order whatever order
    // visibleIndexPaths() returns.
    std::sort(paths.begin(), paths.end());
    for (const ui::IndexPath& ip : paths) {
        ui::TableViewCell* cell = table->cellForRow(ip);
        QString text = cell->textLabel()->text();
        // Detail text, when present, is appended after '|', as in "Home|123".
        if (cell->detailTextLabel() && !cell->detailTextLabel()->text().isEmpty())
            text += '|' + cell->detailTextLabel()->text();
        rows << text;
    }
    return rows;
}

bool grabPng(const QString& path) {
    ui::Window* window = ui::Window::keyWindow();
    // Returns false when there is no key window or the PNG cannot be saved.
    return window && window->grab().save(path, "PNG");
}
