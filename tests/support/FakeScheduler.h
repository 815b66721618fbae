// SPDX-License-Identifier: GPL-3.0-or-later
// A scheduler driven by advance(): due callbacks run on the advancing thread, in time order
// (ties in scheduling order), callbacks scheduled meanwhile included when they fall inside.
// Nothing runs once its context is destroyed. Schedule and cancel from any thread.
#pragma once

#include "Platform/Foundation/Scheduler.h"
#include "support/FakeClock.h"

#include <QPointer>
#include <mutex>
#include <vector>

class FakeScheduler : public platform::Scheduler {
public:
    explicit FakeScheduler(FakeClock& clock) : clock_(clock) {}

    Handle after(qint64 ms, QObject* context, std::function<void()> fn) override;
    Handle every(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(Handle handle) override;

    // Moves the clock by `ms`, running every callback that falls due on the way.
    void advance(qint64 ms);
    // Callbacks still waiting (cancelled ones and dead contexts not counted).
    int pendingCount() const;

private:
    struct Job {
        Handle handle = 0;
        qint64 due = 0;
        qint64 interval = 0; // 0 for a single run
        quint64 order = 0;   // scheduling order, for ties
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    Handle add(qint64 ms, QObject* context, std::function<void()> fn, bool repeat);

    FakeClock& clock_;
    mutable std::mutex mutex_;
    std::vector<Job> jobs_;
    Handle nextHandle_ = 1;
    quint64 nextOrder_ = 0;
};
