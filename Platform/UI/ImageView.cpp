// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/ImageView.h"

#include <QPainter>

namespace ui {

ImageView::ImageView(const QRectF& frame, QWidget* parent) : View(frame, parent) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QPixmap& image, QWidget* parent) : View({}, parent), image_(image) {
    setUserInteractionEnabled(false);
    // The frame keeps its origin and takes the pixmap's device-independent size. For example, a
    // 200×100-pixel pixmap with ratio 2 gives a 100×50 frame.
    sizeToFit();
}

void ImageView::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void ImageView::sizeToFit() {
    const QSizeF size = image_.deviceIndependentSize();
    setFrame(QRectF(frame().topLeft(), size));
}

void ImageView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole pixmap is stretched over the widget rectangle without keeping its aspect ratio,
    // and smooth scaling softens the result.
    painter.drawPixmap(QRectF(rect()), image_, QRectF(image_.rect()));
}

} // namespace ui
