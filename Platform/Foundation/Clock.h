// SPDX-License-Identifier: GPL-3.0-or-later
// Wall and monotonic time, injectable for tests. Any thread.
#pragma once

#include <QtGlobal>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    static Clock& shared();

    virtual qint64 nowMs() const = 0;       // milliseconds since 1970-01-01 UTC
    virtual qint64 monotonicMs() const = 0; // never goes back
};

class SystemClock : public Clock {
public:
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
};

} // namespace platform
