// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/ThreadHandOver.h"

#include <condition_variable>
#include <mutex>

namespace platform {

void postTo(QObject* context, std::function<void()> work) {
    // Held while Qt queues the event, and taken first by the work, so the work runs after all
    // of that. One for the process: the work must reach it without reading what was posted.
    static std::mutex handOver;
    const std::lock_guard posting(handOver);
    QMetaObject::invokeMethod(
        context,
        [work = std::move(work)] {
            { const std::lock_guard taken(handOver); }
            work();
        },
        Qt::QueuedConnection);
}

void runOn(QObject* context, const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    postTo(context, [&] {
        work();
        const std::lock_guard lock(mutex);
        done = true;
        ran.notify_all(); // under the lock: the waiter's locals outlive this call
    });
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

} // namespace platform
