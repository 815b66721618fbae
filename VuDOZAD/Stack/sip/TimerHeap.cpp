// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/TimerHeap.h"

#include <algorithm>

namespace stack {

TimerHeap::TimerId TimerHeap::schedule(qint64 delayMs, std::function<void()> callback) {
    const TimerId id = nextId_++;
    const qint64 due = clock_.nowMs() + std::max<qint64>(delayMs, 0);
    const auto added = timers_.emplace(Key{due, id}, std::move(callback)).first;
    dueById_.emplace(id, due);
    if (added == timers_.begin() && earliestChanged_)
        earliestChanged_();
    return id;
}

bool TimerHeap::cancel(TimerId id) {
    const auto found = dueById_.find(id);
    if (found == dueById_.end())
        return false;
    timers_.erase(Key{found->second, id});
    dueById_.erase(found);
    return true;
}

int TimerHeap::poll() {
    int fired = 0;
    const qint64 now = clock_.nowMs();
    // One at a time: a callback may schedule or cancel other timers.
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        auto node = timers_.extract(timers_.begin());
        dueById_.erase(node.key().second);
        node.mapped()();
        ++fired;
    }
    return fired;
}

qint64 TimerHeap::msUntilNext(qint64 cap) const {
    if (timers_.empty())
        return cap;
    const qint64 wait = timers_.begin()->first.first - clock_.nowMs();
    return std::clamp<qint64>(wait, 0, cap);
}

} // namespace stack
