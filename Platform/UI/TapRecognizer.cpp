// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TapRecognizer.h"

#include "Platform/UI/TextField.h"
#include "Platform/UI/View.h"

namespace ui {

namespace {
// Manhattan distance in points that a press may drift and still be a tap; moving 6 right and 5
// down gives 11, which is too far.
constexpr double kSlop = 10;
}

TapRecognizer::TapRecognizer(View* view, Action action) : GestureRecognizer(std::move(action)) {
    attach(view);
}

bool TapRecognizer::receivesPressOn(QWidget* target) const {
    // Walks up from the pressed widget to the recognizer's view, stopping before the view itself;
    // a TextField anywhere on that path keeps the press for itself.
    for (QWidget* w = target; w && w != view(); w = w->parentWidget()) {
        if (qobject_cast<TextField*>(w))
            return false;
    }
    return true;
}

bool TapRecognizer::pressed(const QPointF& point) {
    start_ = point;
    possible_ = true;
    return false;
}

bool TapRecognizer::moved(const QPointF& point) {
    if ((point - start_).manhattanLength() > kSlop)
        possible_ = false;
    return false;
}

bool TapRecognizer::released(const QPointF& point) {
    // The distance is checked again at release because a jump with no move events in between never
    // passes through moved().
    if (possible_ && (point - start_).manhattanLength() <= kSlop && shouldBegin())
        setState(Ended);
    possible_ = false;
    return false;
}

} // namespace ui
