// SPDX-License-Identifier: GPL-3.0-or-later
// Shared animations: a horizontal shake that marks invalid input, and a flip with a random
// background (nothing uses the flip). Main thread only.
#pragma once

#include "Platform/UI/Animation.h"

#include <QList>

namespace ui {
class View;
}

class PubAnimation {
public:
    // Half a second through x, x+15, x-10, x+10, x-5, x+5, x (x: the current translation),
    // alongside any shake already running.
    static void shakeAnimation(ui::View* view);
    // Per view: a 0.5 s flip from the left, then a random opaque background colour;
    // `delegate` is told at the end of each flip.
    static void overturnAnimation(const QList<ui::View*>& views,
                                  const ui::AnimationCompletion& delegate);
};
