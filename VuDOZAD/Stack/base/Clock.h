// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's millisecond time source: SteadyClock in the product, a fake advanced by tests.
// Read under the stack lock.
#pragma once

#include <QtGlobal>

namespace stack {

class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0; // monotonic milliseconds
};

class SteadyClock : public Clock {
public:
    qint64 nowMs() const override;
};

} // namespace stack
