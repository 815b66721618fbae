// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Settings/ContactPersonCell.h"

#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"

namespace {

// Every label gets a transparent background, the system font at `points`, and a colour parsed from
// a hex text by UConfig.
ui::Label* makeLabel(const QRectF& frame, double points, const QString& color, QWidget* parent) {
    auto* label = new ui::Label(frame, parent);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(ui::systemFont(points));
    label->setTextColor(UConfig::colorWithHexString(color));
    return label;
}

} // namespace

ContactPersonCell::ContactPersonCell(const QString& reuseIdentifier)
    : ui::TableViewCell(Style::Default, reuseIdentifier) {
    ui::View* content = contentView();
    const QString normal = QStringLiteral("selected_normal.png");
    // The button's frame takes the natural size of "selected_normal.png", placed at (5, 20).
    // Clipping keeps the background image inside that frame.
    selectBtn_ = new ui::Button(QRectF(QPointF(5, 20), ui::Images::sizeOf(normal)), content);
    selectBtn_->setClipsToBounds(true);
    selectBtn_->setBackgroundColor(Qt::transparent);
    selectBtn_->setBackgroundImage(ui::Images::named(normal));
    // The selected state swaps in "selected_press.png", so toggling the button's selection is what
    // shows a row as checked.
    selectBtn_->setBackgroundImage(ui::Images::named(QStringLiteral("selected_press.png")),
                                   ui::Button::Selected);
    // Both labels start at x 35, to the right of the check button. The name (15 pt, #333333) sits
    // at y 10 and the number (13 pt, #666666) below it at y 35.
    nameLabel_ = makeLabel(QRectF(35, 10, 200, 20), 15, QStringLiteral("#333333"), content);
    phoneLabel_ = makeLabel(QRectF(35, 35, 200, 20), 13, QStringLiteral("#666666"), content);
}
