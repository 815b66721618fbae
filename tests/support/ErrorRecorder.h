// SPDX-License-Identifier: GPL-3.0-or-later
// Records what the stack's error reporter receives while it lives. Any thread.
#pragma once

#include "VuDOZAD/Stack/base/ErrorReporter.h"

#include <QList>
#include <mutex>

class ErrorRecorder {
public:
    struct Entry {
        QString sender;
        QString title;
        int status;
    };

    // Installs its own sink in place of the current one and keeps the old one, which the
    // destructor restores. The mutex guards the list because the sink may be called on any thread.
    ErrorRecorder() {
        previous_ = stack::setErrorSink([this](const QString& s, const QString& t, int status) {
            std::lock_guard<std::mutex> guard(mutex_);
            entries_.append({s, t, status});
        });
    }
    ~ErrorRecorder() { stack::setErrorSink(previous_); }

    // Returns a copy taken under the lock, so a caller can read it while recording goes on.
    QList<Entry> entries() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    QList<Entry> entries_;
    stack::ErrorSink previous_;
};
