// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TabBar.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Screen.h"

#include <QPainter>

namespace ui {

// Starts 320 wide and kTabBarHeight high; the owning controller sets the real frame after
// construction.
TabBar::TabBar(QWidget* parent) : View(QRectF(0, 0, 320, kTabBarHeight), parent) {}

void TabBar::setBackgroundImage(const QPixmap& image) {
    background_ = image;
    // Once an image has been set, the default translucent fill and hairline are no longer drawn.
    // If that image is null, no background is drawn at all.
    customBackground_ = true;
    update();
}

void TabBar::setShadowImage(const QPixmap& image) {
    shadow_ = image;
    update();
}

void TabBar::setItemTitles(const QStringList& titles, int selected) {
    // Buttons are rebuilt from scratch on every call, and the old ones are deleted.
    qDeleteAll(items_);
    items_.clear();
    // Buttons get equal widths across the current frame, and an empty list still divides by 1. For
    // example, 320 wide with 4 titles gives 80-point buttons at x 0, 80, 160 and 240.
    const double w = frame().width() / std::max<qsizetype>(1, titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        auto* item = new Button(QRectF(i * w, 0, w, frame().height()), this);
        item->setTitle(titles[i]);
        item->setTitleFont(systemFont(10));
        item->setTitleColor(i == selected ? QColor(0, 122, 255) : QColor(146, 146, 146));
        item->setTitleEdgeInsets(EdgeInsets{24, 0, -24, 0}); // 24 points down
        // Lowered so that child views added over the bar, such as a custom bar, stay on top of the
        // plain buttons.
        item->lower();
        // The index is captured by value, so each button reports its own position in titles.
        connect(item, &Button::touchUpInside, this, [this, i] { emit itemTapped(i); });
        items_ << item;
    }
}

void TabBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF r = bounds();
    if (!customBackground_)
        painter.fillRect(r, QColor(248, 248, 248, 245));
    else if (!background_.isNull())
        painter.drawPixmap(r, background_, QRectF(background_.rect()));
    // A shadow image is drawn across the top at its logical height. Without one, the default
    // 0.5-point hairline is drawn, but only when no custom background is set.
    if (!shadow_.isNull())
        painter.drawPixmap(QRectF(0, 0, r.width(), shadow_.deviceIndependentSize().height()),
                           shadow_, QRectF(shadow_.rect()));
    else if (!customBackground_)
        painter.fillRect(QRectF(0, 0, r.width(), 0.5), QColor(0, 0, 0, 77));
    Q_UNUSED(event);
}

} // namespace ui
