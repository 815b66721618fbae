// SPDX-License-Identifier: GPL-3.0-or-later
// A stack clock that moves only when a test advances it. Test thread.
#pragma once

#include "VuDOZAD/Stack/base/Clock.h"

class FakeStackClock : public stack::Clock {
public:
    qint64 nowMs() const override { return now_; }
    void advance(qint64 ms) { now_ += ms; }

private:
    qint64 now_ = 1000000;
};
