// SPDX-License-Identifier: GPL-3.0-or-later
// A hardware keyboard's keys standing for fingers on the screen, as a phone with a keyboard
// attached has them: a key bound to a button presses it as a finger would (touch down on the
// key's press, the lift inside on its release; a held key's repeats are ignored), and a key
// bound to an action runs it on its press. A release ends the press of the same physical key
// (its native scan code), whatever Shift did in between: Shift+8 pressed as "*" may come back
// as "8". Keys without a scan code (synthesised ones) are matched by key and modifiers. A binding
// acts only while its view is what a finger at the view's centre would touch in the window the key
// arrives at, and never while a text input has the keyboard; a button tabbed to keeps Space and
// Enter, which press it. Main thread only.
#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QKeyEvent;

namespace ui {

class Button;
class View;

class KeyCommands : public QObject {
    Q_OBJECT
public:
    explicit KeyCommands(QObject* parent = nullptr);
    ~KeyCommands() override;

    // Shift and the keypad flag are ignored, so "*" and "#" match however they are typed.
    void bind(QKeyCombination keys, Button* button);
    void bind(QKeyCombination keys, View* view, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QKeyCombination keys;
        QPointer<View> view;
        Button* button = nullptr; // the view itself when set
        std::function<void()> action;
        bool held = false;
        quint32 heldScanCode = 0; // of the press being held
    };
    Binding* find(const QKeyEvent& event);
    Binding* heldBy(const QKeyEvent& release);
    bool keyPressed(QObject* watched, const QKeyEvent& event);
    bool keyReleased(const QKeyEvent& event);

    std::vector<Binding> bindings_;
};

} // namespace ui
