// SPDX-License-Identifier: GPL-3.0-or-later
// Items appended on any thread, read and awaited on the test's thread, under standard locks
// whose waits ThreadSanitizer follows (QWaitCondition waits inside Qt, where it cannot). What
// it hands out is a list of its own: Qt's containers read their share count without ordering,
// so a shared copy freed on one thread races with an append in place on another.
#pragma once

#include <QList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

template <typename T> class SharedLog {
public:
    void append(T item) {
        const std::lock_guard lock(mutex_);
        items_.append(std::move(item));
        changed_.notify_all();
    }
    QList<T> items() const {
        const std::lock_guard lock(mutex_);
        return QList<T>(items_.cbegin(), items_.cend());
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        items_.clear();
    }
    // True once `done` holds for the items; false when it still does not after `timeoutMs`.
    bool waitUntil(const std::function<bool(const QList<T>&)>& done, int timeoutMs) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return done(items_); });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    QList<T> items_;
};
