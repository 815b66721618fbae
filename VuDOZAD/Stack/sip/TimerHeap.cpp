// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/TimerHeap.h"

#include <algorithm>

namespace stack {

TimerHeap::TimerId TimerHeap::schedule(qint64 delayMs, std::function<void()> callback,
                                       qint64 slackMs) {
    const TimerId id = nextId_++;
    // Negative delays and slack are clamped to 0. With now 1000, delay 200 and slack 50, the timer
    // is due at 1200 and asks for a wake at 1250.
    const qint64 due = clock_.nowMs() + std::max<qint64>(delayMs, 0);
    const qint64 wake = due + std::max<qint64>(slackMs, 0);
    // The id breaks ties, so timers due at the same time fire in scheduling order. All three
    // containers are kept in step under the same id.
    timers_.emplace(Key{due, id}, std::move(callback));
    const auto added = wakes_.emplace(wake, id).first;
    timesById_.emplace(id, Times{due, wake});
    // The callback fires only when the new wake lands first in wakes_, that is, earlier than every
    // pending wake.
    if (added == wakes_.begin() && earliestChanged_)
        earliestChanged_();
    return id;
}

bool TimerHeap::cancel(TimerId id) {
    // Fired, cancelled and never-issued ids (0 included, since ids start at 1) are not in
    // timesById_, so they return false.
    const auto found = timesById_.find(id);
    if (found == timesById_.end())
        return false;
    timers_.erase(Key{found->second.due, id});
    wakes_.erase(Key{found->second.wake, id});
    timesById_.erase(found);
    return true;
}

int TimerHeap::poll() {
    int fired = 0;
    const qint64 now = clock_.nowMs();
    // One at a time: a callback may schedule or cancel other timers.
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        // The timer is unlinked from all three containers before its callback runs, so a callback
        // that cancels its own id gets false. A timer a callback schedules with a due time not
        // after `now` fires in this same poll.
        auto node = timers_.extract(timers_.begin());
        const auto times = timesById_.find(node.key().second);
        wakes_.erase(Key{times->second.wake, node.key().second});
        timesById_.erase(times);
        node.mapped()();
        ++fired;
    }
    return fired;
}

qint64 TimerHeap::msUntilNext(qint64 cap) const {
    if (wakes_.empty())
        return cap;
    // The wait uses wake times, not due times, so slack delays the wake-up. With wake 1250, a
    // clock at 1100 and cap 1000, it returns 150; at 1300 it returns 0.
    const qint64 wait = wakes_.begin()->first - clock_.nowMs();
    return std::clamp<qint64>(wait, 0, cap);
}

} // namespace stack
