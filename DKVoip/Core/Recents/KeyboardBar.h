// SPDX-License-Identifier: GPL-3.0-or-later
// The bar under the dial pad (320 × 64): hide the pad, dial, and a delete key that reports
// its press and its end (released inside or outside, or the touch cancelled). Main thread only.
#pragma once

#include "DKVoip/Core/Recents/KeyboardBarDelegate.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/View.h"

class KeyboardBar : public ui::View {
    Q_OBJECT
public:
    explicit KeyboardBar(const QRectF& frame, QWidget* parent = nullptr);

    KeyboardBarDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(KeyboardBarDelegate* delegate, QObject* lifetime = nullptr);
    ui::Button* hideButton() const { return hide_; }
    ui::Button* dialButton() const { return dial_; }
    ui::Button* deleteButton() const { return delete_; }

    void hideKeyboard();
    void handleDial();
    void handleDelete();
    void deleteButtonReleased(ui::Button* sender);

private:
    ui::DelegatePointer<KeyboardBarDelegate> delegate_;
    ui::Button* hide_ = nullptr;
    ui::Button* dial_ = nullptr;
    ui::Button* delete_ = nullptr;
};
