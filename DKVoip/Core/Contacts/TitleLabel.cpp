// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Contacts/TitleLabel.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"

// Returns a new label with no parent, so the caller owns it until it is placed, for example as a
// navigation item's title view.
ui::Label* makeTitleLabel(const QString& title) {
    auto* label = new ui::Label(QRectF(0, 0, 220, 44));
    label->setText(title);
    label->setFont(ui::boldSystemFont(19));
    label->setTextColor(Qt::white);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(12); // then the tail is cut
    return label;
}
