// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/PubAnimation/PubAnimation.h"

#include "Platform/UI/View.h"

#include <QRandomGenerator>

void PubAnimation::shakeAnimation(ui::View* view) {
    if (!view)
        return;
    // The keyframes are offsets from the current translation, so the view ends where it began: x =
    // 4 runs 4, 19, -6, 14, -1, 9, 4.
    const double x = view->translation().x();
    ui::animateTranslationX(view, {x, x + 15, x - 10, x + 10, x - 5, x + 5, x}, 500);
}

void PubAnimation::overturnAnimation(const QList<ui::View*>& views,
                                     const ui::AnimationCompletion& delegate) {
    for (ui::View* view : views) {
        if (!view)
            continue;
        ui::transition(view, ui::TransitionStyle::FlipFromLeft, 500, {}, delegate);
        const auto component = [] {
            // generate() % 255 gives 0 ... 254, so each channel stays below 1.0.
            return double(QRandomGenerator::global()->generate() % 255) / 255.0;
        };
        view->setBackgroundColor(QColor::fromRgbF(component(), component(), component(), 1.0));
    }
}
