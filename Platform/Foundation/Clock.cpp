// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Clock.h"

#include "Platform/Foundation/Shared.h"

#include <QDateTime>
#include <chrono>

namespace platform {

Clock& Clock::shared() {
    return sharedOr<Clock, SystemClock>();
}

qint64 SystemClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

// steady_clock's epoch is unspecified, so this value is meaningful only as a difference between
// two calls, not as a date.
qint64 SystemClock::monotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace platform
