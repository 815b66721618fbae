// SPDX-License-Identifier: GPL-3.0-or-later
// A menu button with its image in a set content rectangle and its title centred below it.
// Main thread only.
#pragma once

#include "Platform/UI/Button.h"

class PushButton : public ui::Button {
    Q_OBJECT
public:
    explicit PushButton(const QRectF& frame = {}, QWidget* parent = nullptr);

    QRectF contentRect() const { return contentRect_; }
    void setContentRect(const QRectF& rect);

    QRectF contentRectForBounds(const QRectF& bounds) const override;
    QRectF imageRectForContentRect(const QRectF& content) const override;
    // Below the content: its y counts from the top plus the content height (not the content's
    // bottom edge), 15 points further down.
    QRectF titleRectForContentRect(const QRectF& content) const override;

private:
    QRectF contentRect_;
};
