// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/PopupButton.h"

#include "Platform/UI/Font.h"

// Each call builds a new button under `parent`. Colour, font weight and corner radius are fixed,
// so pop-ups differ only in frame, title and size.
ui::Button* makePopupButton(QWidget* parent, const QRectF& frame, const QString& title,
                            double points) {
    auto* button = new ui::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::boldSystemFont(points));
    button->setBackgroundColor(QColor(62, 128, 215));
    button->setCornerRadius(5);
    return button;
}
