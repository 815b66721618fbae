// SPDX-License-Identifier: GPL-3.0-or-later
// Named notifications between parts of the program, delivered synchronously on the posting
// thread, with helpers that post on the main thread. Thread-safe.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = quint64;

    NotificationCenter();
    ~NotificationCenter();

    static NotificationCenter& shared();

    // `owner` scopes the observer: once it is destroyed the observer is dropped.
    Token addObserver(const QString& name, QObject* owner, Observer fn);
    void removeObserver(Token token);
    void removeObserver(QObject* owner);
    void removeObserver(QObject* owner, const QString& name);
    int observerCount(const QString& name) const;

    // Delivers on this thread, in registration order, with no lock held.
    void post(const Notification& notification);
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    // On the main thread: post at once. Elsewhere: queue to the main thread (order from one
    // thread kept) and return, or block until delivered with waitUntilDone.
    void postNotificationOnMainThread(const Notification& notification);
    void postNotificationOnMainThread(const Notification& notification, bool waitUntilDone);
    void postNotificationOnMainThreadWithName(const QString& name, const QVariant& object);
    void postNotificationOnMainThreadWithName(const QString& name, const QVariant& object,
                                              const QVariantMap& userInfo);
    void postNotificationOnMainThreadWithName(const QString& name, const QVariant& object,
                                              const QVariantMap& userInfo, bool waitUntilDone);

    // What a post handed to the main thread runs there: deliver `notification` on `center`,
    // or the "name", "object" and "userInfo" of `packed` (each key only when set).
    static void _postNotification(const Notification& notification,
                                  NotificationCenter& center = shared());
    static void _postNotificationName(const QVariantMap& packed,
                                      NotificationCenter& center = shared());

private:
    struct Entry;
    // Runs `post` on the main thread, blocking until it ran with waitUntilDone.
    void performOnMainThread(std::function<void()> post, bool waitUntilDone);
    void removeIf(const std::function<bool(const Entry&)>& matches);

    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<Entry>> entries_; // dead owners pruned by const reads
    Token nextToken_ = 1;
    std::unique_ptr<QObject> mainThreadContext_; // receives posts queued to the main thread
};

} // namespace platform
