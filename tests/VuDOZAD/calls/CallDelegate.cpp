// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallDelegate.h"

#include <QDeadlineTimer>

bool CallDelegate::waitFor(const QString& event, int count, int timeoutMs) {
    QMutexLocker locker(&mutex_);
    QDeadlineTimer deadline(timeoutMs);
    while (events_.count(event) < count) {
        if (!changed_.wait(&mutex_, deadline))
            break;
    }
    return events_.count(event) >= count;
}

QStringList CallDelegate::events() const {
    QMutexLocker locker(&mutex_);
    return events_;
}

QStringList CallDelegate::callEvents() const {
    QStringList out;
    for (const QString& event : events())
        if (!event.startsWith("onLogin"))
            out.append(event);
    return out;
}

QList<QThread*> CallDelegate::threads() const {
    QMutexLocker locker(&mutex_);
    return threads_;
}

void CallDelegate::clear() {
    QMutexLocker locker(&mutex_);
    events_.clear();
    threads_.clear();
}

void CallDelegate::add(const QString& event) {
    QMutexLocker locker(&mutex_);
    events_.append(event);
    threads_.append(QThread::currentThread());
    changed_.wakeAll();
}
