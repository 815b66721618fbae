// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeScheduler.h"

#include <algorithm>

FakeScheduler::Handle FakeScheduler::add(qint64 ms, QObject* context, std::function<void()> fn,
                                         bool repeat) {
    // Without a context nothing is scheduled and 0 is returned; handles start at 1, so 0 never
    // names a job.
    if (!context)
        return 0;
    std::lock_guard lock(mutex_);
    Job job;
    job.handle = nextHandle_++;
    // A negative delay is treated as 0, making the job due at the current monotonic time.
    job.due = clock_.monotonicMs() + std::max<qint64>(ms, 0);
    // A repeating interval of at least 1 ms keeps advance() from looping forever on every(0).
    job.interval = repeat ? std::max<qint64>(ms, 1) : 0;
    job.order = nextOrder_++;
    job.context = context;
    job.fn = std::move(fn);
    jobs_.push_back(std::move(job));
    return jobs_.back().handle;
}

FakeScheduler::Handle FakeScheduler::after(qint64 ms, QObject* context, std::function<void()> fn) {
    return add(ms, context, std::move(fn), false);
}

FakeScheduler::Handle FakeScheduler::every(qint64 ms, QObject* context, std::function<void()> fn) {
    return add(ms, context, std::move(fn), true);
}

void FakeScheduler::cancel(Handle handle) {
    std::lock_guard lock(mutex_);
    std::erase_if(jobs_, [handle](const Job& job) { return job.handle == handle; });
}

void FakeScheduler::advance(qint64 ms) {
    // The target is fixed from the clock before anything runs, so callbacks that schedule more
    // work cannot push it further.
    const qint64 target = clock_.monotonicMs() + std::max<qint64>(ms, 0);
    while (true) {
        Job next;
        {
            std::lock_guard lock(mutex_);
            // Jobs whose context has been destroyed are dropped on each pass, before the earliest
            // job is chosen.
            std::erase_if(jobs_, [](const Job& job) { return job.context.isNull(); });
            const auto earliest =
                std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
                    return a.due != b.due ? a.due < b.due : a.order < b.order;
                });
            if (earliest == jobs_.end() || earliest->due > target)
                break;
            next = *earliest;
            // A repeating job stays in the list with a later due time and a fresh order. Example:
            // every(10) at monotonic 1000 followed by advance(25) runs at 1010 and 1020, stops
            // because 1030 is past 1025, and leaves the clock at 1025.
            if (next.interval > 0) {
                earliest->due += next.interval;
                earliest->order = nextOrder_++;
            } else {
                jobs_.erase(earliest);
            }
        }
        // The mutex is released before the callback, so it can schedule or cancel without
        // deadlock; the clock reads the due time while the callback runs.
        clock_.advance(next.due - clock_.monotonicMs());
        // The context is checked again because it may have died since the lock was released.
        if (next.context)
            next.fn();
    }
    // Moves the remaining distance up to the target once no job falls inside it.
    clock_.advance(target - clock_.monotonicMs());
}

int FakeScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    // Dead contexts not yet purged by advance() are left out of the count.
    return int(std::count_if(jobs_.cbegin(), jobs_.cend(),
                             [](const Job& job) { return !job.context.isNull(); }));
}
