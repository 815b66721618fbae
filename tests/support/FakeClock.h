// SPDX-License-Identifier: GPL-3.0-or-later
// A clock that moves only when the test says so. Any thread.
#pragma once

#include "Platform/Foundation/Clock.h"

#include <atomic>

class FakeClock : public platform::Clock {
public:
    static constexpr qint64 kDefaultNowMs = 1704067200000; // 2024-01-01T00:00:00Z

    explicit FakeClock(qint64 nowMs = kDefaultNowMs) : now_(nowMs) {}

    qint64 nowMs() const override { return now_; }
    qint64 monotonicMs() const override { return monotonic_; }

    // Sets the wall clock only (as a user changing the time would).
    void setNowMs(qint64 ms) { now_ = ms; }
    // Moves both clocks forward.
    void advance(qint64 ms) {
        now_ += ms;
        monotonic_ += ms;
    }

private:
    std::atomic<qint64> now_;
    std::atomic<qint64> monotonic_{1000};
};
