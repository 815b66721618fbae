// SPDX-License-Identifier: GPL-3.0-or-later
// Deferred and repeated work, injectable for tests. A callback runs on its context object's
// thread and never after that object is destroyed. Any thread may schedule and cancel.
#pragma once

#include <QObject>
#include <functional>

namespace platform {

class Scheduler {
public:
    using Handle = quint64; // 0 is never a valid handle
    virtual ~Scheduler() = default;
    static Scheduler& shared();

    virtual Handle after(qint64 ms, QObject* context, std::function<void()> fn) = 0;
    virtual Handle every(qint64 ms, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(Handle handle) = 0;
};

// QTimer-based (Qt::PreciseTimer) on the context's thread.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    Handle after(qint64 ms, QObject* context, std::function<void()> fn) override;
    Handle every(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(Handle handle) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
