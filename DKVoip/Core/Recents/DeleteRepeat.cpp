// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DeleteRepeat.h"

namespace {

// The repeat interval; together with the step that start runs at once, a held key removes one
// character immediately and one more on each 200 ms tick.
constexpr qint64 kRepeatMs = 200;
// deletedChar_ counts steps from 0: steps 0 to 4 each chop one character, step 5 (the fifth
// repeat) writes an empty string, and later steps chop one character again.
constexpr int kClearingStep = 5;

} // namespace

DeleteRepeat::DeleteRepeat(Reader number, Writer resetNumberLabel, std::function<void()> whenEmpty)
    : number_(std::move(number)), reset_(std::move(resetNumberLabel)),
      whenEmpty_(std::move(whenEmpty)) {}

DeleteRepeat::~DeleteRepeat() {
    stopTimer();
}

void DeleteRepeat::start() {
    // Cancels any running repeat first, so a second press never leaves two timers ticking.
    stopTimer();
    deletedChar_ = 0;
    deleteRepeat();
    timer_ = platform::Scheduler::shared().every(kRepeatMs, this, [this] { deleteRepeat(); });
}

void DeleteRepeat::deleteRepeat() {
    const QString number = number_ ? number_() : QString();
    if (number.isEmpty()) {
        if (whenEmpty_)
            whenEmpty_();
        stopTimer();
        return;
    }
    // Post-increment: the immediate step of a press uses 0, the first tick 1.
    const int step = deletedChar_++;
    const QString rest = step == kClearingStep ? QString() : number.chopped(1);
    if (reset_)
        reset_(rest.isNull() ? QStringLiteral("") : rest);
}

void DeleteRepeat::stopTimer() {
    if (timer_)
        platform::Scheduler::shared().cancel(timer_);
    timer_ = 0;
}
