// SPDX-License-Identifier: GPL-3.0-or-later
// Voice activity by mean absolute amplitude against a threshold that follows the background
// level (or a fixed one), with a short hangover after speech. One owner thread (a codec's
// encoder or a stream's capture path).
#pragma once

#include <cstddef>
#include <cstdint>

namespace stack {

class SilenceDetector {
public:
    // Adaptive threshold bounds: quiet rooms stay sensitive, noisy ones do not trigger on their
    // noise. A 440 Hz sine of amplitude 1000 has a mean level of about 637.
    static constexpr unsigned MinThreshold = 40;
    static constexpr unsigned MaxThreshold = 400;
    // The threshold sits this many times above the background level (in eighths: 2.0).
    static constexpr unsigned BackgroundFactorEighths = 16;
    // Speech keeps a frame "voiced" this long after the level falls.
    static constexpr unsigned HangoverMs = 200;
    // Fixed threshold used by setFixed() without an argument.
    static constexpr unsigned DefaultFixedThreshold = 10;

    SilenceDetector(unsigned clockRate, unsigned samplesPerFrame);

    // Fixed mode: a frame is silent when its level is at most `threshold`; no hangover.
    void setFixed(unsigned threshold = DefaultFixedThreshold);
    void setAdaptive();

    // True when the samples are silence. Updates the background level and hangover.
    bool detect(const int16_t* samples, std::size_t count);

    unsigned threshold() const { return threshold_; }
    static unsigned level(const int16_t* samples, std::size_t count);

private:
    void adapt(unsigned frameLevel, bool silent);

    unsigned hangoverFrames_;
    bool adaptive_ = true;
    unsigned threshold_ = MinThreshold;
    uint32_t backgroundQ4_ = 0; // background level in 1/16 units
    unsigned hangoverLeft_ = 0;
};

} // namespace stack
