// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TabBar.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/Screen.h"

#include <QPainter>

namespace ui {

TabBar::TabBar(QWidget* parent) : View(QRectF(0, 0, 320, kTabBarHeight), parent) {}

void TabBar::setBackgroundImage(const QPixmap& image) {
    background_ = image;
    customBackground_ = true;
    update();
}

void TabBar::setShadowImage(const QPixmap& image) {
    shadow_ = image;
    update();
}

void TabBar::setItemTitles(const QStringList& titles, int selected) {
    titles_ = titles;
    selected_ = selected;
    update();
}

void TabBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF r = bounds();
    if (!customBackground_)
        painter.fillRect(r, QColor(248, 248, 248, 245));
    else if (!background_.isNull())
        painter.drawPixmap(r, background_, QRectF(background_.rect()));
    if (!shadow_.isNull())
        painter.drawPixmap(QRectF(0, 0, r.width(), shadow_.deviceIndependentSize().height()),
                           shadow_, QRectF(shadow_.rect()));
    else if (!customBackground_)
        painter.fillRect(QRectF(0, 0, r.width(), 0.5), QColor(0, 0, 0, 77));
    painter.end();
    View::paintEvent(event);
    if (titles_.isEmpty())
        return;
    QPainter text(this);
    text.setFont(systemFont(10));
    const double w = r.width() / titles_.size();
    for (int i = 0; i < titles_.size(); ++i) {
        text.setPen(i == selected_ ? QColor(0, 122, 255) : QColor(146, 146, 146));
        text.drawText(QRectF(i * w, 30, w, 16), Qt::AlignCenter, titles_[i]);
    }
}

void TabBar::touchesEnded(const QPointF& point) {
    if (titles_.isEmpty() || !bounds().contains(point))
        return;
    emit itemTapped(std::clamp(int(point.x() / (bounds().width() / titles_.size())), 0,
                               int(titles_.size()) - 1));
}

} // namespace ui
