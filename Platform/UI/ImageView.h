// SPDX-License-Identifier: GPL-3.0-or-later
// A view showing one picture scaled to its bounds. It lets touches through, as labels do.
// Main thread only.
#pragma once

#include "Platform/UI/View.h"

namespace ui {

class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(const QRectF& frame = {}, QWidget* parent = nullptr);
    explicit ImageView(const QPixmap& image, QWidget* parent = nullptr); // at the image's size

    QPixmap image() const { return image_; }
    void setImage(const QPixmap& image);
    void sizeToFit(); // the frame takes the image's size in points

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
};

} // namespace ui
