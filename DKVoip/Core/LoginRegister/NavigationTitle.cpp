// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/NavigationTitle.h"

#include "Platform/UI/Label.h"

ui::Label* NavigationTitle::make(const QString& text, const QFont& font) {
    // The 220 x 44 frame is only a starting size, because sizeToFit then resizes the label to its
    // text. The label has no parent.
    auto* label = new ui::Label(QRectF(0, 0, 220, 44));
    label->setText(text);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setFont(font);
    label->setTextColor(Qt::white);
    label->setAdjustsFontSizeToFitWidth(true);
    label->sizeToFit();
    return label;
}
