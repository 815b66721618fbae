// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/base/Clock.h"

#include <chrono>

namespace stack {

qint64 SteadyClock::nowMs() const {
    using namespace std::chrono;
    // steady_clock is monotonic but its epoch is unspecified, so only differences between readings
    // mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace stack
