// SPDX-License-Identifier: GPL-3.0-or-later
// The XMPP thread "xmppCore": runs posted and delayed tasks in order, then one poll step of the
// XMPP library, in a loop. When the library has nothing open the thread sleeps until a task is
// posted or a delayed one is due; while it has, the poll step itself waits, and a post ends
// that wait through the wake descriptor. Post from any thread; everything else on the XMPP
// thread.
#pragma once

#include "VuDOZAD/Stack/base/WakeSignal.h"

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class XMPPCoreQueue {
public:
    using Task = std::function<void()>;
    // One turn of the library; false when it has nothing open. It may wait up to `maxWaitMs`
    // (-1: no limit) and must end the wait when `wakeFd` becomes readable (a task was posted).
    using Poll = std::function<bool(int wakeFd, int maxWaitMs)>;

    XMPPCoreQueue();  // starts the thread
    ~XMPPCoreQueue(); // stop()
    XMPPCoreQueue(const XMPPCoreQueue&) = delete;
    XMPPCoreQueue& operator=(const XMPPCoreQueue&) = delete;

    void post(Task task);
    // Posts `task` and waits until it has run; false when it has not run within `timeoutMs`
    // (it still runs later). Run at once when called on the XMPP thread.
    bool postAndWait(Task task, int timeoutMs = 2000);
    bool isCurrentThread() const;
    void stop(); // runs what is posted, then joins; not from the XMPP thread

    // XMPP thread: runs `task` after `delayMs` unless cancelled first; the id cancels it.
    quint64 postDelayed(int delayMs, Task task);
    void cancel(quint64 id);
    // XMPP thread: the step run between tasks; none, or its last turn found nothing open: the
    // thread waits for the next task.
    void setPoll(Poll poll) { poll_ = std::move(poll); }

private:
    using Clock = std::chrono::steady_clock;
    void run();
    bool takeReady(std::deque<Task>& ready); // false when stopping with nothing left
    void waitForWork(std::unique_lock<std::mutex>& lock);
    int msUntilWork(); // how long the poll step may wait; -1: until a post

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    stack::WakeSignal wakePoll_; // ends the poll step's wait
    std::deque<Task> tasks_;
    std::map<quint64, std::pair<Clock::time_point, Task>> delayed_;
    quint64 nextDelayedId_ = 1;
    bool stopping_ = false;
    Poll poll_;
    bool polling_ = false; // the last turn found something open: no waiting between turns
    std::thread thread_;
};
