// SPDX-License-Identifier: GPL-3.0-or-later
// The in-call DTMF keypad: twelve picture keys on a background, laid out for the tall or the
// short screen; a tap, or the key's press on a keyboard, hands the key to the delegate (its
// title is the key text). Main thread.
#pragma once

#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/View.h"

namespace ui {
class Button;
}

class PadDelegate {
public:
    virtual ~PadDelegate() = default;
    virtual void didDialNumericKeyPressed(ui::Button*) {}
};

class DialPad : public ui::View {
    Q_OBJECT
public:
    explicit DialPad(const QRectF& frame, QWidget* parent = nullptr);

    // A key named `name` ("0"..."9", "star", "pone"); the caller adds it.
    ui::Button* addNumericKeyWithTitle(const QString& name, const QRectF& frame);
    void pressNumericKey(ui::Button* key);
    ui::Button* keyNamed(const QString& name) const; // as laid out; null when unknown

    void setDelegate(PadDelegate* delegate, QObject* lifetime);

private:
    ui::DelegatePointer<PadDelegate> delegate_;
};
