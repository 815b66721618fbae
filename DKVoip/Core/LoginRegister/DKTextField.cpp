// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/DKTextField.h"

DKTextField::DKTextField(const QRectF& frame, QWidget* parent) : ui::TextField(frame, parent) {}

QRectF DKTextField::textRectForBounds(const QRectF& bounds) const {
    // Typed text starts 5 points in and runs to the right edge. For a 260 x 40 field the rect is
    // (5, 0, 255, 40).
    return QRectF(5, 0, bounds.width() - 5, bounds.height());
}

QRectF DKTextField::placeholderRectForBounds(const QRectF& bounds) const {
    return QRectF(10, 0, bounds.width() - 5, bounds.height());
}

QRectF DKTextField::editingRectForBounds(const QRectF& bounds) const {
    // Editing uses the same rect as shown text, so the text does not shift when editing begins.
    return textRectForBounds(bounds);
}

QRectF DKTextField::rightViewRectForBounds(const QRectF& bounds) const {
    // With no right view the size is zero. For the 30 x 30 key in a 260-wide field the rect is
    // (220, 5, 30, 30).
    const QSizeF size = rightView() ? rightView()->frame().size() : QSizeF();
    return QRectF(bounds.width() - size.width() - 10, 5, size.width(), size.height());
}
