// SPDX-License-Identifier: GPL-3.0-or-later
// Millisecond timers on a stack::Clock: schedule, cancel, and fire what is due when polled.
// Used under the stack lock by the worker thread (or by whoever polls the stack); a timer
// that becomes the earliest to wake for is told, so a waiting worker can shorten its wait.
// A timer with slack fires at the first poll after it is due but asks for a wake of its own
// only when its slack has run out too, so it rides on other wake-ups.
#pragma once

#include "VuDOZAD/Stack/base/Clock.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace stack {

class TimerHeap {
public:
    using TimerId = quint64; // 0 is never a timer
    static constexpr TimerId NoTimer = 0;

    explicit TimerHeap(const Clock& clock) : clock_(clock) {}

    // Called (stack lock held) whenever a newly scheduled timer needs a wake before every other.
    void setEarliestChanged(std::function<void()> changed) {
        earliestChanged_ = std::move(changed);
    }

    // Runs `callback` once, `delayMs` (>= 0) from now, or up to `slackMs` later when nothing
    // else wakes the poller sooner.
    TimerId schedule(qint64 delayMs, std::function<void()> callback, qint64 slackMs = 0);
    // Returns true when the timer was still pending.
    bool cancel(TimerId id);
    // Fires every timer due now, earliest first; returns how many fired.
    int poll();
    // Milliseconds until the next wake a timer needs (0 when one is due without slack or past
    // its slack), or `cap` when that is sooner.
    qint64 msUntilNext(qint64 cap) const;
    int size() const { return int(timers_.size()); }
    const Clock& clock() const { return clock_; }

private:
    using Key = std::pair<qint64, TimerId>; // a time, then order of scheduling
    struct Times {
        qint64 due;
        qint64 wake; // due plus slack
    };

    const Clock& clock_;
    std::map<Key, std::function<void()>> timers_; // by due time
    std::set<Key> wakes_;                         // by the latest time each may wait for
    std::unordered_map<TimerId, Times> timesById_;
    TimerId nextId_ = 1;
    std::function<void()> earliestChanged_;
};

} // namespace stack
