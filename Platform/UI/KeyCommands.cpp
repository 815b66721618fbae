// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/KeyCommands.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/FingerReach.h"
#include "Platform/UI/View.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {

namespace {

constexpr Qt::KeyboardModifiers kIgnored = Qt::ShiftModifier | Qt::KeypadModifier;

// Space, Return and Enter on a focused Button belong to that button, not to a binding.
bool pressesFocusedButton(const QWidget* receiver, const QKeyEvent& event) {
    const int key = event.key();
    return qobject_cast<const Button*>(receiver) &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

bool isOnTop(View* view) {
    return view && view->receivesTouches() && liesOnTop(view);
}

} // namespace

KeyCommands::KeyCommands(QObject* parent) : QObject(parent) {
    // The filter is installed on the application, so keys are seen whichever widget has focus.
    qApp->installEventFilter(this);
}

KeyCommands::~KeyCommands() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void KeyCommands::bind(QKeyCombination keys, Button* button) {
    // A button binding keeps the button both as the guarded view and as a raw pointer, and has no
    // action.
    bindings_.push_back({keys, button, button, {}});
}

void KeyCommands::bind(QKeyCombination keys, View* view, std::function<void()> action) {
    // A null button marks an action binding, so keyPressed runs the action instead of pressing
    // anything.
    bindings_.push_back({keys, view, nullptr, std::move(action)});
}

// When two bindings share the same keys, the one bound first wins.
KeyCommands::Binding* KeyCommands::find(const QKeyEvent& event) {
    // Shift+8 typed as "*" arrives as Key_Asterisk with Shift. Masking leaves Key_Asterisk alone,
    // which matches a binding made for Qt::Key_Asterisk.
    const QKeyCombination pressed(event.modifiers() & ~kIgnored, Qt::Key(event.key()));
    for (Binding& binding : bindings_) {
        if (binding.keys == pressed)
            return &binding;
    }
    return nullptr;
}

KeyCommands::Binding* KeyCommands::heldBy(const QKeyEvent& release) {
    const quint32 scanCode = release.nativeScanCode();
    // A key with no scan code can only be matched by key and modifiers, and only if that binding
    // is currently held.
    if (scanCode == 0) {
        Binding* binding = find(release);
        return binding && binding->held ? binding : nullptr;
    }
    // Otherwise the physical key decides, so a "*" press still ends when its release comes back as
    // "8" after Shift was let go.
    for (Binding& binding : bindings_) {
        if (binding.held && binding.heldScanCode == scanCode)
            return &binding;
    }
    return nullptr;
}

bool KeyCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return keyPressed(watched, *static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease)
        return keyReleased(*static_cast<QKeyEvent*>(event));
    return false;
}

bool KeyCommands::keyPressed(QObject* watched, const QKeyEvent& event) {
    Binding* binding = find(event);
    // A binding whose view has been destroyed is skipped, because the QPointer reads null.
    if (!binding || !watched->isWidgetType() || !binding->view)
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // A text input keeps its keys; so does another window, and a button the keyboard was
    // tabbed to keeps the keys that press it.
    if (receiver->testAttribute(Qt::WA_InputMethodEnabled) ||
        receiver->window() != binding->view->window() || pressesFocusedButton(receiver, event))
        return false;
    // Repeats of a held button key are swallowed without pressing again. An action binding is
    // never held, so its repeats pass to the widget and do not run the action again.
    if (event.isAutoRepeat())
        return binding->held;
    // This check comes after the repeat check, so a button already held keeps swallowing its
    // repeats even once something covers it.
    if (!isOnTop(binding->view))
        return false;
    if (binding->button) {
        binding->held = true;
        binding->heldScanCode = event.nativeScanCode();
        // The simulated touch lands at the button's centre, in the button's own coordinates.
        binding->button->touchesBegan(binding->button->bounds().center());
    } else {
        binding->action();
    }
    return true;
}

bool KeyCommands::keyReleased(const QKeyEvent& event) {
    Binding* binding = heldBy(event);
    if (!binding)
        return false;
    // A repeat's release is swallowed without ending the press; only the final release lifts the
    // finger.
    if (event.isAutoRepeat())
        return true;
    // The binding is freed before the button is looked up, so it can be pressed again even if the
    // button is gone.
    binding->held = false;
    binding->heldScanCode = 0;
    // The button may have gone with its screen while the key was down.
    if (Button* button = qobject_cast<Button*>(binding->view.data()))
        button->touchesEnded(button->bounds().center());
    return true;
}

} // namespace ui
