// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NotificationSpy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

// The callback can run on whichever thread delivers the notification, so it appends under the
// mutex and stores that thread beside the notification for tests to check.
NotificationSpy::NotificationSpy(const QString& name, platform::NotificationCenter& center)
    : center_(center) {
    token_ = center_.addObserver(name, nullptr, [this](const platform::Notification& n) {
        QMutexLocker lock(&mutex_);
        records_.append({n, QThread::currentThread()});
    });
}

// The observer's callback captures `this`, so it has to be removed here; a notification delivered
// after destruction would otherwise append to freed records.
NotificationSpy::~NotificationSpy() {
    center_.removeObserver(token_);
}

int NotificationSpy::count() const {
    QMutexLocker lock(&mutex_);
    return int(records_.size());
}

NotificationSpy::Record NotificationSpy::at(int index) const {
    QMutexLocker lock(&mutex_);
    // An index out of range gives a default Record with a null thread instead of failing.
    return records_.value(index);
}

QList<NotificationSpy::Record> NotificationSpy::records() const {
    QMutexLocker lock(&mutex_);
    return records_;
}

// Polls instead of blocking, so notifications queued to the caller's thread get delivered by
// processEvents. A count already reached returns true even when `timeoutMs` is 0.
bool NotificationSpy::waitForCount(int wanted, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (count() < wanted) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
