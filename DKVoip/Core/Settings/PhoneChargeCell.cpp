// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Settings/PhoneChargeCell.h"

#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"

#include <QPainter>

namespace {
// The rule starts at x 45, just left of the title at x 47. It runs at y 54.5 with a 0.5 pen, so it
// stays inside the 55-point rows the hub uses.
constexpr double kRuleLeft = 45;
constexpr double kRuleY = 54.5;
} // namespace

PhoneChargeCell::PhoneChargeCell(const QString& reuseIdentifier)
    : ui::TableViewCell(Style::Default, reuseIdentifier) {
    ui::View* content = contentView();
    avatorImgeV_ = new ui::ImageView(QRectF(15, 17, 23, 23), content);
    title_ = new ui::Label(QRectF(47, 18, 120, 20), content);
    title_->setBackgroundColor(Qt::transparent);
    title_->setFont(ui::systemFont(15));
    title_->setTextColor(Util::colorWithHexString(QStringLiteral("#333333")));
    title_->setAdjustsFontSizeToFitWidth(true); // the longest title is wider than 120 points
    // The x of 0 only holds until layoutSubviews places the badge against the cell's right edge.
    chargeImgeV_ = new ui::ImageView(QRectF(0, 15, 68, 30), content);
    arrow_ = new ui::ImageView(ui::Images::named(QStringLiteral("arrow_nomal.png")), content);
}

// The right-hand pieces are recomputed from the cell width at every layout. For a width of 320 the
// badge spans x 220 to 288, and a 10-point arrow sits at x 290, ending 20 points from the edge.
void PhoneChargeCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = frame().width();
    chargeImgeV_->setFrame(QRectF(width - 100, 15, 68, 30));
    const QSizeF arrowSize = arrow_->frame().size();
    arrow_->setFrame(QRectF(QPointF(width - 20 - arrowSize.width(), 17), arrowSize));
}

void PhoneChargeCell::paintEvent(QPaintEvent* event) {
    // The rule is drawn after the base cell paints, so it stays on top of the cell background.
    ui::TableViewCell::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Qt::lightGray), 0.5));
    painter.drawLine(QPointF(kRuleLeft, kRuleY), QPointF(width(), kRuleY));
}
