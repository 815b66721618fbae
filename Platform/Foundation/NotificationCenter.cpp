// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/Foundation/Shared.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace platform {

// One registration. The list and any delivery in progress share it, so a removal during delivery
// can flag the entry without freeing it.
struct NotificationCenter::Entry {
    Token token = 0;
    QString name;
    // Kept apart from owner so an observer registered without an owner is never taken for one
    // whose owner was destroyed.
    bool hasOwner = false;
    // QPointer becomes null when the owning QObject is destroyed, and that is how dead observers
    // are found.
    QPointer<QObject> owner;
    Observer fn;
    // Atomic because a removal on one thread may set it while a post on another thread reads it.
    std::atomic<bool> removed{false};

    bool ownerDied() const { return hasOwner && owner.isNull(); }
};

namespace {

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object, every thread counts as the main one, so posts run inline.
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

// The context object lives on the application's thread, so queued calls against it run there. If
// no application exists yet, it stays on the constructing thread.
NotificationCenter::NotificationCenter() : mainThreadContext_(std::make_unique<QObject>()) {
    if (QCoreApplication* app = QCoreApplication::instance())
        mainThreadContext_->moveToThread(app->thread());
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::shared() {
    return sharedOr<NotificationCenter, NotificationCenter>();
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, QObject* owner,
                                                          Observer fn) {
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->hasOwner = owner != nullptr;
    entry->owner = owner;
    entry->fn = std::move(fn);
    std::lock_guard lock(mutex_);
    // Tokens are assigned under the lock and grow by one each time, so each registration gets a
    // distinct token.
    entry->token = nextToken_++;
    entries_.push_back(entry);
    return entry->token;
}

// The removed flag is set on the shared entry before it leaves the list, so a delivery already
// holding the entry skips it too.
void NotificationCenter::removeIf(const std::function<bool(const Entry&)>& matches) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
        if (!matches(*entry))
            return false;
        entry->removed = true; // a delivery in progress skips it from now on
        return true;
    });
}

void NotificationCenter::removeObserver(Token token) {
    removeIf([token](const Entry& entry) { return entry.token == token; });
}

void NotificationCenter::removeObserver(QObject* owner) {
    // The hasOwner test keeps an entry without an owner from matching a null owner argument.
    removeIf([owner](const Entry& entry) { return entry.hasOwner && entry.owner == owner; });
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name) {
    removeIf([&](const Entry& entry) {
        return entry.hasOwner && entry.owner == owner && entry.name == name;
    });
}

int NotificationCenter::observerCount(const QString& name) const {
    std::lock_guard lock(mutex_);
    // Entries whose owner died are pruned here as well, so the count covers live observers only.
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& entry) { return entry->ownerDied(); });
    return int(
        std::count_if(entries_.cbegin(), entries_.cend(),
                      [&](const std::shared_ptr<Entry>& entry) { return entry->name == name; }));
}

void NotificationCenter::post(const Notification& notification) {
    // Matching entries are copied out under the lock and called after the lock is released. An
    // observer may therefore add, remove or post without deadlocking.
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_,
                      [](const std::shared_ptr<Entry>& entry) { return entry->ownerDied(); });
        for (const auto& entry : entries_) {
            if (entry->name == notification.name)
                targets.push_back(entry);
        }
    }
    for (const auto& entry : targets) {
        // Each entry is checked again just before its call, because an earlier observer in this
        // loop may have removed it or destroyed its owner.
        if (!entry->removed && !entry->ownerDied())
            entry->fn(notification);
    }
}

void NotificationCenter::post(const QString& name, const QVariant& object,
                              const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::postNotificationOnMainThread(const Notification& notification) {
    postNotificationOnMainThread(notification, false);
}

void NotificationCenter::postNotificationOnMainThread(const Notification& notification,
                                                      bool waitUntilDone) {
    if (onMainThread()) {
        post(notification);
        return;
    }
    // The notification is captured by value so it stays valid until the main thread runs the post.
    performOnMainThread([this, notification] { _postNotification(notification, *this); },
                        waitUntilDone);
}

void NotificationCenter::postNotificationOnMainThreadWithName(const QString& name,
                                                              const QVariant& object) {
    postNotificationOnMainThreadWithName(name, object, {}, false);
}

void NotificationCenter::postNotificationOnMainThreadWithName(const QString& name,
                                                              const QVariant& object,
                                                              const QVariantMap& userInfo) {
    postNotificationOnMainThreadWithName(name, object, userInfo, false);
}

void NotificationCenter::postNotificationOnMainThreadWithName(const QString& name,
                                                              const QVariant& object,
                                                              const QVariantMap& userInfo,
                                                              bool waitUntilDone) {
    if (onMainThread()) {
        post(Notification{name, object, userInfo});
        return;
    }
    QVariantMap packed;
    // Only the parts that are present are packed. On unpacking, missing ones come back as a null
    // name, an invalid object or an empty map.
    if (!name.isNull())
        packed.insert(QStringLiteral("name"), name);
    if (object.isValid())
        packed.insert(QStringLiteral("object"), object);
    if (!userInfo.isEmpty())
        packed.insert(QStringLiteral("userInfo"), userInfo);
    performOnMainThread([this, packed] { _postNotificationName(packed, *this); }, waitUntilDone);
}

void NotificationCenter::_postNotification(const Notification& notification,
                                           NotificationCenter& center) {
    center.post(notification);
}

void NotificationCenter::_postNotificationName(const QVariantMap& packed,
                                               NotificationCenter& center) {
    center.post(Notification{packed.value(QStringLiteral("name")).toString(),
                             packed.value(QStringLiteral("object")),
                             packed.value(QStringLiteral("userInfo")).toMap()});
}

// Both shown callers return early on the main thread, so a blocking queued call here is made only
// from another thread and waits for the main thread to run the post.
void NotificationCenter::performOnMainThread(std::function<void()> post, bool waitUntilDone) {
    // Posted events to one receiver keep their order; the context dies with this center, and
    // queued posts with it.
    QMetaObject::invokeMethod(mainThreadContext_.get(), std::move(post),
                              waitUntilDone ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

} // namespace platform
