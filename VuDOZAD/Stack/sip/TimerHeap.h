// SPDX-License-Identifier: GPL-3.0-or-later
// Millisecond timers on a stack::Clock: schedule, cancel, and fire what is due when polled.
// Used under the stack lock by the worker thread (or by whoever polls the stack); a timer
// that becomes the earliest is told, so a waiting worker can shorten its wait.
#pragma once

#include "VuDOZAD/Stack/base/Clock.h"

#include <functional>
#include <map>
#include <unordered_map>

namespace stack {

class TimerHeap {
public:
    using TimerId = quint64; // 0 is never a timer
    static constexpr TimerId NoTimer = 0;

    explicit TimerHeap(const Clock& clock) : clock_(clock) {}

    // Called (stack lock held) whenever a newly scheduled timer is due before every other one.
    void setEarliestChanged(std::function<void()> changed) {
        earliestChanged_ = std::move(changed);
    }

    // Runs `callback` once, `delayMs` (>= 0) from now.
    TimerId schedule(qint64 delayMs, std::function<void()> callback);
    // Returns true when the timer was still pending.
    bool cancel(TimerId id);
    // Fires every timer due now, earliest first; returns how many fired.
    int poll();
    // Milliseconds until the next timer (0 when one is due), or `cap` when that is sooner.
    qint64 msUntilNext(qint64 cap) const;
    int size() const { return int(timers_.size()); }
    const Clock& clock() const { return clock_; }

private:
    using Key = std::pair<qint64, TimerId>; // due time, then order of scheduling
    const Clock& clock_;
    std::map<Key, std::function<void()>> timers_;
    std::unordered_map<TimerId, qint64> dueById_;
    TimerId nextId_ = 1;
    std::function<void()> earliestChanged_;
};

} // namespace stack
