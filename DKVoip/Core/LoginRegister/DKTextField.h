// SPDX-License-Identifier: GPL-3.0-or-later
// A text field with fixed insets: text 5 points in, placeholder 10 points in, the right view
// 10 points from the right edge and 5 from the top. Main thread only.
#pragma once

#include "Platform/UI/TextField.h"

class DKTextField : public ui::TextField {
    Q_OBJECT
public:
    explicit DKTextField(const QRectF& frame = {}, QWidget* parent = nullptr);

    QRectF textRectForBounds(const QRectF& bounds) const override;
    QRectF placeholderRectForBounds(const QRectF& bounds) const override;
    QRectF editingRectForBounds(const QRectF& bounds) const override;
    QRectF rightViewRectForBounds(const QRectF& bounds) const override;
};
