// SPDX-License-Identifier: GPL-3.0-or-later
// Animations of views: setters of frame, alpha and translation called inside `changes` run as
// one animation group; a flip transition drawn as a horizontal squeeze. Timed on the
// Scheduler, so a test with a fake one jumps to the end state. Main thread only.
#pragma once

#include <QList>
#include <functional>

namespace ui {

class View;

using AnimationCompletion = std::function<void(bool finished)>;

void animate(int ms, const std::function<void()>& changes, AnimationCompletion completion = {});

enum class TransitionStyle { FlipFromLeft, FlipFromRight };
// The view's picture squeezes to its vertical centre line, `changes` run, and the new picture
// widens again.
void transition(View* view, TransitionStyle style, int ms, const std::function<void()>& changes,
                AnimationCompletion completion = {});

// Key frames of the horizontal translation, evenly spaced over `ms`, added alongside any other
// animation of the view (the latest one shows); the view ends at its set translation.
void animateTranslationX(View* view, const QList<double>& values, int ms);

} // namespace ui
