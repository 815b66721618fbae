// SPDX-License-Identifier: GPL-3.0-or-later
// The twelve-key dial pad of the recents tab (320 × 266): keys report on touch-down, and a
// long press on "*" or "0" asks, half a second after it is recognised, to turn the last
// character into "," or "+". Main thread only.
#pragma once

#include "DKVoip/Core/Recents/KeyboardViewDelegate.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/View.h"

class KeyboardView : public ui::View {
    Q_OBJECT
public:
    explicit KeyboardView(const QRectF& frame, QWidget* parent = nullptr);

    KeyboardViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(KeyboardViewDelegate* delegate, QObject* lifetime = nullptr);
    // The character of the key whose long press is being handled ("*" or "0").
    QString charString() const { return charString_; }
    // The key whose character is `character` ("0"–"9", "*", "#"); null when there is none.
    ui::Button* keyFor(const QString& character) const;

    void pressNumericKeyDown(ui::Button* key);
    void pressNumericKeyUp(ui::Button* key);
    void userLongPressed(ui::GestureRecognizer& recognizer);
    void handleKeyPressAndHold();

private:
    ui::Button* addNumericKeyWithTitle(const QString& name, const QString& character,
                                       const QRectF& frame);

    ui::DelegatePointer<KeyboardViewDelegate> delegate_;
    QString charString_;
};
