// SPDX-License-Identifier: GPL-3.0-or-later
// Records every notification of one name: name, object, user info and the delivering thread.
// Thread-safe; waitForCount() runs the caller's event loop until enough have arrived.
#pragma once

#include "Platform/Foundation/NotificationCenter.h"

#include <QList>
#include <QMutex>
#include <QThread>

class NotificationSpy {
public:
    struct Record {
        platform::Notification notification;
        QThread* thread = nullptr;
    };

    explicit NotificationSpy(const QString& name, platform::NotificationCenter& center =
                                                      platform::NotificationCenter::shared());
    ~NotificationSpy();
    NotificationSpy(const NotificationSpy&) = delete;
    NotificationSpy& operator=(const NotificationSpy&) = delete;

    int count() const;
    Record at(int index) const;
    QList<Record> records() const;
    // True once `count` notifications have arrived; false after `timeoutMs` without them.
    bool waitForCount(int count, int timeoutMs = 5000) const;

private:
    platform::NotificationCenter& center_;
    platform::NotificationCenter::Token token_;
    mutable QMutex mutex_;
    QList<Record> records_;
};
