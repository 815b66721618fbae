// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/ThreadHandOver.h"

#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Under ThreadSanitizer a plain queued call reports the posted work and what it read as a
// race with the posting thread; handed over by postTo, the worker sees every earlier write.
TEST(ThreadHandOver, WorkRunsOnTheContextsThreadAndSeesWhatThePosterWrote) {
    QThread worker;
    QObject context; // destroyed once the worker has finished
    context.moveToThread(&worker);
    worker.start();
    std::mutex mutex;
    std::condition_variable changed;
    QList<int> seen;       // the worker's, read here after the last one ran
    QList<QThread*> where; // likewise
    int written = 0;       // the poster's plain field, read by the work
    for (int i = 1; i <= 20; ++i) {
        written = i;
        platform::postTo(&context, [&, expected = i] {
            const int value = written == expected ? expected : -expected;
            const std::lock_guard lock(mutex);
            seen.append(value);
            where.append(QThread::currentThread());
            changed.notify_all();
        });
        // The next write waits for this work: the test is about visibility, not a race of ours.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return seen.size() == i; });
    }
    QList<int> expected;
    for (int i = 1; i <= 20; ++i)
        expected.append(i);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(where, QList<QThread*>(20, &worker));
    worker.quit();
    worker.wait();
}

} // namespace
