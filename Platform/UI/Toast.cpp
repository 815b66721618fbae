// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Toast.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"

#include <QPointer>

namespace ui {

View* Toast::show(const QString& text, Position position, int ms) {
    Window* window = Window::keyWindow();
    // Without a key window nothing is shown and null is returned.
    if (!window)
        return nullptr;
    auto* toast = new View();
    toast->setBackgroundColor(QColor(0, 0, 0, 190));
    toast->setCornerRadius(6);
    toast->setUserInteractionEnabled(false);
    auto* label = new Label(QRectF(), toast);
    label->setFont(systemFont(14));
    label->setTextColor(Qt::white);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setNumberOfLines(0);
    label->setText(text);
    // The toast keeps 30 points from each window edge, and the label has 12 points of padding at
    // the sides and 8 at top and bottom; a 375-wide window gives a label that wraps at 291.
    const double maxWidth = window->frame().width() - 60;
    const QSizeF size = label->sizeThatFits(QSizeF(maxWidth - 24, 0));
    const double w = std::min(maxWidth, size.width() + 24), h = size.height() + 16;
    label->setFrame(QRectF(12, 8, w - 24, size.height()));
    const QRectF b = window->bounds();
    // At the bottom it sits just above the edge, below what the screen lists.
    const double y = position == Position::Center ? (b.height() - h) / 2 : b.height() - 10 - h;
    toast->setFrame(QRectF((b.width() - w) / 2, y, w, h));
    window->addOverlay(toast);
    // The QPointer turns null if the view is deleted elsewhere, so the completion check does not
    // delete it a second time.
    QPointer<View> guard = toast;
    platform::Scheduler::shared().after(ms, toast, [guard] {
        animate(
            300, [guard] { guard->setAlpha(0); },
            [guard](bool) {
                if (guard)
                    guard->deleteLater();
            });
    });
    return toast;
}

} // namespace ui
