// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/base/ErrorReporter.h"

#include "VuDOZAD/Stack/base/Status.h"

#include <mutex>

Q_LOGGING_CATEGORY(lcStack, "dkvoip.stack", QtInfoMsg)

namespace stack {

namespace {

struct SinkSlot {
    std::mutex mutex;
    ErrorSink sink;
};

SinkSlot& slot() {
    static SinkSlot instance;
    return instance;
}

} // namespace

void reportError(const QString& sender, const QString& title, int status) {
    // The sink is copied under the lock and called outside it, so a sink may itself replace the
    // sink without deadlocking.
    ErrorSink sink;
    {
        std::lock_guard<std::mutex> guard(slot().mutex);
        sink = slot().sink;
    }
    // An installed sink replaces the log line entirely: nothing reaches lcStack while one is set.
    if (sink) {
        sink(sender, title, status);
        return;
    }
    // Example: status 70004 logs the sender, the title, "invalid argument" and "[70004]".
    qCDebug(lcStack).noquote() << sender << ":" << title << ":" << Status::text(status) << "["
                               << status << "]";
}

ErrorSink setErrorSink(ErrorSink sink) {
    std::lock_guard<std::mutex> guard(slot().mutex);
    std::swap(slot().sink, sink);
    return sink;
}

} // namespace stack
