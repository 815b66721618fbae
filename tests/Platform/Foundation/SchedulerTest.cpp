// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Scheduler.h"
#include "support/FakeScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using platform::QtScheduler;

// advance moves the fake clock and runs each callback that falls due within the span, ordered by
// due time, with ties in scheduling order.
TEST(FakeScheduler, RunsDueCallbacksInTimeOrderWithTiesInSchedulingOrder) {
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QObject context;
    QStringList runs;
    const qint64 start = clock.nowMs();
    const auto record = [&](const QString& name) {
        return [&, name] { runs << QStringLiteral("%1@%2").arg(name).arg(clock.nowMs() - start); };
    };
    scheduler.after(300, &context, record("c"));
    scheduler.after(100, &context, record("a"));
    scheduler.after(100, &context, record("b"));
    // every repeats, firing at 250 and again at 500 within the first advance.
    scheduler.every(250, &context, record("tick"));
    const auto cancelled = scheduler.after(50, &context, record("never"));
    scheduler.after(200, &context, [&] {
        runs << "inside@200";
        scheduler.after(50, &context, record("nested")); // falls inside this advance: runs
        scheduler.after(0, &context, record("now"));     // due at once: after inside, same time
        scheduler.after(400, &context, record("later")); // beyond it: waits
    });
    // Cancelled before any advance, so "never" at 50 does not run.
    scheduler.cancel(cancelled);

    // Callbacks scheduled while it runs join the same pass: "now" is due at 200 and runs right
    // after "inside"; "nested" is due at 250 but follows tick@250, which was scheduled earlier.
    scheduler.advance(500);
    EXPECT_EQ(runs, (QStringList{"a@100", "b@100", "inside@200", "now@200", "tick@250",
                                 "nested@250", "c@300", "tick@500"}));
    EXPECT_EQ(clock.nowMs() - start, 500);
    runs.clear();
    // "later" was due at 200 + 400 = 600, reached only by this second advance.
    scheduler.advance(100);
    EXPECT_EQ(runs, QStringList{"later@600"});
}

TEST(FakeScheduler, NothingRunsOnceItsContextIsDestroyed) {
    FakeClock clock;
    FakeScheduler scheduler(clock);
    auto context = std::make_unique<QObject>();
    QObject survivor;
    int runs = 0;
    scheduler.every(10, context.get(), [&] { ++runs; });
    scheduler.after(15, &survivor, [&] { context.reset(); });
    // The repeating callback runs at 10; at 15 the survivor's callback destroys its context, so
    // the ticks at 20 and on never run and the entry is dropped, leaving pendingCount 0.
    scheduler.advance(100);
    EXPECT_EQ(runs, 1); // at 10 only; the context died at 15
    EXPECT_EQ(scheduler.pendingCount(), 0);
    // A null context is refused and returns token 0.
    EXPECT_EQ(scheduler.after(1, nullptr, [] {}), 0u);
}

namespace {

// Runs the main thread's events until `done` or a generous bound.
bool spinUntil(const std::function<bool()>& done) {
    // Ten seconds bounds the wait so a broken timer fails the test instead of hanging it.
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

// Unlike FakeScheduler, this uses real timers, so the test spins events until three ticks and the
// one-shot call have happened.
TEST(QtScheduler, AfterEveryAndCancelOnTheContextsThread) {
    QtScheduler scheduler;
    QObject context;
    QStringList runs;
    int ticks = 0;
    scheduler.after(20, &context, [&] { runs << "after"; });
    const auto dropped = scheduler.after(1, &context, [&] { runs << "cancelled"; });
    scheduler.cancel(dropped);
    const auto every = scheduler.every(5, &context, [&] { ++ticks; });
    ASSERT_TRUE(spinUntil([&] { return ticks >= 3 && !runs.isEmpty(); }));
    scheduler.cancel(every);
    const int ticksAtCancel = ticks;
    // One more event pass after cancelling adds no tick.
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, ticksAtCancel);
    EXPECT_EQ(runs, QStringList{"after"});
}

TEST(QtScheduler, ScheduledFromAnotherThreadRunsOnTheContextsThreadAndNotAfterItsDeath) {
    QtScheduler scheduler;
    QThread worker;
    worker.start();
    auto* context = new QObject;
    context->moveToThread(&worker);
    std::atomic<QThread*> ranOn{nullptr};
    // The context now lives on the worker thread, so the callback runs there rather than on the
    // scheduling thread.
    scheduler.after(1, context, [&] { ranOn = QThread::currentThread(); });
    ASSERT_TRUE(spinUntil([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), &worker);

    auto dying = std::make_unique<QObject>();
    bool ran = false;
    // The context dies before the 30 ms call is due; waiting for the 60 ms call on another context
    // gives it time, and it must not run.
    scheduler.after(30, dying.get(), [&] { ran = true; });
    dying.reset();
    QObject other;
    bool later = false;
    scheduler.after(60, &other, [&] { later = true; });
    ASSERT_TRUE(spinUntil([&] { return later; }));
    EXPECT_FALSE(ran);

    // The context belongs to the worker, so it is deleted there with deleteLater before the thread
    // stops.
    QMetaObject::invokeMethod(context, &QObject::deleteLater);
    worker.quit();
    worker.wait();
}
