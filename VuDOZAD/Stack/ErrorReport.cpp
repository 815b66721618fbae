// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/ErrorReport.h"

#include <QDebug>
#include <mutex>

namespace stack {
namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

ErrorSink& currentSink() {
    static ErrorSink sink;
    return sink;
}

} // namespace

void reportError(std::string_view sender, std::string_view title, Status status) {
    // Every report is logged as a warning, whether a sink is installed or not.
    qWarning().noquote() << QString::fromUtf8(sender.data(), qsizetype(sender.size())) << ":"
                         << QString::fromUtf8(title.data(), qsizetype(title.size())) << ":"
                         << statusName(status);
    // The sink is copied under the lock and called after it is released, so a sink that calls
    // setErrorSink or reportError does not deadlock on the non-recursive mutex.
    ErrorSink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    if (sink)
        sink(sender, title, status);
}

ErrorSink setErrorSink(ErrorSink sink) {
    std::lock_guard lock(sinkMutex());
    std::swap(currentSink(), sink);
    return sink;
}

} // namespace stack
