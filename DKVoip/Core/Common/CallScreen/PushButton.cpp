// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/PushButton.h"

#include <QFontMetricsF>

// The base button gets the frame and parent; contentRect_ starts empty, so image and title have no
// room until setContentRect is called.
PushButton::PushButton(const QRectF& frame, QWidget* parent) : ui::Button(frame, parent) {}

// Both the image rect and the title rect are derived from contentRect_, so any change repaints at
// once.
void PushButton::setContentRect(const QRectF& rect) {
    contentRect_ = rect;
    update();
}

// The bounds are ignored: the content, and so the image, fill exactly the rect set last.
QRectF PushButton::contentRectForBounds(const QRectF&) const {
    return contentRect_;
}

QRectF PushButton::imageRectForContentRect(const QRectF&) const {
    return contentRect_;
}

// The title's size is its single-line size in the title font, taken from the Normal-state title.
// For example, content (10, 0, 56, 56) and a 40-wide title give x 10 + 8 = 18 and y 56 + 15 = 71.
QRectF PushButton::titleRectForContentRect(const QRectF& content) const {
    const QSizeF size = QFontMetricsF(titleFont()).size(Qt::TextSingleLine, title(Normal));
    return QRectF(content.x() + (content.width() - size.width()) / 2, content.height() + 15,
                  size.width(), size.height());
}
