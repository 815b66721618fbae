// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/LongPressRecognizer.h"

namespace ui {

namespace {
// The slop is in view points, measured as a Manhattan distance. For example, moving 6 right and 5
// down is 11, which cancels the pending press.
constexpr double kSlop = 10;
}

LongPressRecognizer::LongPressRecognizer(View* view, int minimumPressMs, Action action)
    : GestureRecognizer(std::move(action)), minimumMs_(minimumPressMs) {
    attach(view);
}

LongPressRecognizer::~LongPressRecognizer() {
    // Destruction cancels any pending timer, so it cannot fire for a recognizer that is gone.
    reset();
}

void LongPressRecognizer::reset() {
    if (timer_)
        platform::Scheduler::shared().cancel(timer_);
    // A timer_ of 0 means nothing is pending.
    timer_ = 0;
    began_ = false;
}

bool LongPressRecognizer::pressed(const QPointF& point) {
    // Any earlier timer is cancelled, so each press gets its own wait.
    reset();
    start_ = point;
    // If the delegate refuses, the press never becomes a gesture, and its release then passes
    // through to the view.
    timer_ = platform::Scheduler::shared().after(minimumMs_, this, [this] {
        timer_ = 0;
        if (!shouldBegin())
            return;
        began_ = true;
        setState(Began);
    });
    // The press itself still reaches the widget under the mouse.
    return false;
}

bool LongPressRecognizer::moved(const QPointF& point) {
    if (began_) {
        setState(Changed);
        // Once the gesture has begun, moves are swallowed.
        return true;
    }
    if ((point - start_).manhattanLength() > kSlop)
        reset();
    return false;
}

bool LongPressRecognizer::released(const QPointF&) {
    if (began_) {
        setState(Ended);
        return true; // the press became the gesture; the view under it sees no release
    }
    reset();
    return false;
}

} // namespace ui
