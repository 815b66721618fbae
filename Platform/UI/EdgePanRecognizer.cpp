// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/EdgePanRecognizer.h"

#include <cmath>

namespace ui {

namespace {
// A press counts only if x is at most 20 from the view's left edge.
constexpr double kEdge = 20;
// Minimum rightward travel before the gesture begins.
constexpr double kStart = 10;
} // namespace

EdgePanRecognizer::EdgePanRecognizer(View* view, Action action)
    : GestureRecognizer(std::move(action)) {
    attach(view);
}

bool EdgePanRecognizer::pressed(const QPointF& point) {
    start_ = last_ = point;
    active_ = point.x() <= kEdge;
    began_ = false;
    // The press is never claimed; the gesture claims events only once moved has begun it.
    return false;
}

bool EdgePanRecognizer::moved(const QPointF& point) {
    if (!active_)
        return false;
    last_ = point;
    const QPointF d = point - start_;
    if (!began_) {
        // It begins only after at least 10 points of rightward travel that is more horizontal than
        // vertical. A move of (12, 5) begins it; (12, 15) or any leftward drag keeps waiting.
        if (d.x() < kStart || std::abs(d.x()) < std::abs(d.y()))
            return false;
        if (!shouldBegin()) {
            // A refused start ignores the rest of this drag until the next press.
            active_ = false;
            return false;
        }
        began_ = true;
        setState(Began);
        return true;
    }
    setState(Changed);
    return true;
}

bool EdgePanRecognizer::released(const QPointF& point) {
    // A release before Began resets without any state change.
    if (!began_) {
        reset();
        return false;
    }
    last_ = point;
    setState(Ended);
    return true;
}

} // namespace ui
