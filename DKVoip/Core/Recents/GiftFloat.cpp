// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/GiftFloat.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Screen.h"

#include <QPointer>

ui::Label* GiftFloat::show(ui::View* parent) {
    const QSizeF screen = ui::screenSize();
    // Starts with its top on the bottom edge, 50 left of the screen's centre, e.g. x 110 on a
    // 320-wide screen.
    auto* box = new ui::Label(QRectF(screen.width() / 2 - 50, screen.height(), 91, 62), parent);
    box->setText(QStringLiteral("+ 20"));
    box->setBackgroundColor(Qt::white);
    box->setTextColor(QColor(255, 162, 0));
    box->setFont(ui::systemFont(36));
    box->setTextAlignment(Qt::AlignHCenter);
    box->setCornerRadius(5);
    // Fully transparent at first, so it fades in while it rises.
    box->setAlpha(0);
    box->show();
    // The later steps reach the box only through this QPointer, so if the parent deletes the box
    // within the 2.5 s the steps do nothing.
    QPointer<ui::Label> guard = box;
    ui::animate(
        1500,
        [box, screen] {
            // Ends with its top 300 above the bottom edge; x is kept.
            box->setFrame(QRectF(box->frame().x(), screen.height() - 300, 91, 62));
            box->setAlpha(1);
        },
        [guard](bool) {
            if (!guard)
                return;
            ui::animate(
                1000, [guard] { guard->setAlpha(0); },
                [guard](bool) {
                    // The finished flag is ignored, so the box is removed even when the fade was
                    // interrupted.
                    if (guard)
                        guard->removeFromSuperview();
                });
        });
    return box;
}
