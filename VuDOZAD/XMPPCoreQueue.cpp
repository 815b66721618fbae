// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPCoreQueue.h"

#include <algorithm>
#include <csignal>
#include <limits>
#include <memory>
#include <pthread.h>

// The thread starts in the initializer list and enters run() at once; `thread_` is declared last,
// so the mutex, condition variable, wake signal and containers already exist when it first touches
// them.
XMPPCoreQueue::XMPPCoreQueue() : thread_([this] { run(); }) {}

XMPPCoreQueue::~XMPPCoreQueue() {
    stop();
}

void XMPPCoreQueue::stop() {
    // After the first join the thread is no longer joinable, so a second stop(), or the destructor
    // after stop(), returns here.
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the wait predicate sees it; takeReady still hands out tasks
        // already queued and ends the loop only once `tasks_` is empty.
        stopping_ = true;
    }
    // Both wakes are needed: `wake_` ends a sleep in waitForWork, and `wakePoll_` ends a wait
    // inside the poll step.
    wake_.notify_all();
    wakePoll_.notify();
    thread_.join();
}

void XMPPCoreQueue::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
    wakePoll_.notify();
}

bool XMPPCoreQueue::postAndWait(Task task, int timeoutMs) {
    if (isCurrentThread()) {
        task();
        return true;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    // Shared because the caller may give up on timeout and return; the posted task still holds
    // `done`, so its later signal reaches live memory.
    const auto done = std::make_shared<Done>();
    post([task = std::move(task), done] {
        task();
        {
            std::lock_guard lock(done->mutex);
            done->done = true;
        }
        done->cv.notify_all();
    });
    std::unique_lock lock(done->mutex);
    // The predicate also covers a task that finished before this thread began waiting.
    return done->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return done->done; });
}

bool XMPPCoreQueue::isCurrentThread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

quint64 XMPPCoreQueue::postDelayed(int delayMs, Task task) {
    std::lock_guard lock(mutex_);
    const quint64 id = nextDelayedId_++;
    delayed_.emplace(
        id, std::make_pair(Clock::now() + std::chrono::milliseconds(delayMs), std::move(task)));
    return id;
}

void XMPPCoreQueue::cancel(quint64 id) {
    std::lock_guard lock(mutex_);
    delayed_.erase(id);
}

bool XMPPCoreQueue::takeReady(std::deque<Task>& ready) {
    std::unique_lock lock(mutex_);
    if (stopping_ && tasks_.empty())
        return false;
    // While `polling_` is set the poll step has already waited, so this takes whatever is queued
    // without blocking, possibly nothing.
    if (!polling_)
        waitForWork(lock);
    // `ready` was cleared by run(), so the swap moves every queued task out in posted order and
    // leaves `tasks_` empty; due delayed tasks follow in id order, not due order.
    ready.swap(tasks_);
    const Clock::time_point now = Clock::now();
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (it->second.first <= now) {
            ready.push_back(std::move(it->second.second));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

void XMPPCoreQueue::waitForWork(std::unique_lock<std::mutex>& lock) {
    const auto hasWork = [this] { return stopping_ || !tasks_.empty(); };
    if (delayed_.empty()) {
        wake_.wait(lock, hasWork);
        return;
    }
    // Sleeps until the earliest due time, e.g. delayed tasks due in 40 ms and 15 ms give a wake
    // after 15 ms, unless a post or stop comes first.
    Clock::time_point due = Clock::time_point::max();
    for (const auto& [id, entry] : delayed_)
        due = std::min(due, entry.first);
    wake_.wait_until(lock, due, hasWork);
}

int XMPPCoreQueue::msUntilWork() {
    wakePoll_.clear(); // before looking: a post from here on ends the coming wait
    std::lock_guard lock(mutex_);
    if (stopping_ || !tasks_.empty())
        return 0;
    if (delayed_.empty())
        return -1;
    Clock::time_point due = Clock::time_point::max();
    for (const auto& [id, entry] : delayed_)
        due = std::min(due, entry.first);
    // Rounded up so the poll step does not wake just before the due time; 2.3 ms left gives 3, and
    // an overdue task gives a negative count that the clamp turns into 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    return int(std::clamp<qint64>(wait, 0, std::numeric_limits<int>::max()));
}

void XMPPCoreQueue::run() {
    pthread_setname_np(pthread_self(), "xmppCore");
    // The XMPP library writes to sockets without MSG_NOSIGNAL: a peer that has gone must give
    // EPIPE on this thread, not end the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::deque<Task> ready;
    while (takeReady(ready)) {
        for (Task& task : ready)
            task();
        ready.clear();
        // With no poll step set, `polling_` is false and the next takeReady sleeps on `wake_`.
        polling_ = poll_ && poll_(wakePoll_.fd(), msUntilWork());
    }
}
