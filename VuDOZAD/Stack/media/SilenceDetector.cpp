// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/SilenceDetector.h"

#include <algorithm>
#include <cstdlib>

namespace stack {

// With 8000 Hz and 160-sample frames the hangover is 200*8000/1000/160 = 10 frames; a frame size
// of zero gives no hangover instead of dividing by zero.
SilenceDetector::SilenceDetector(unsigned clockRate, unsigned samplesPerFrame)
    : hangoverFrames_(samplesPerFrame ? HangoverMs * clockRate / 1000 / samplesPerFrame : 0) {}

void SilenceDetector::setFixed(unsigned threshold) {
    adaptive_ = false;
    threshold_ = threshold;
    hangoverLeft_ = 0;
}

void SilenceDetector::setAdaptive() {
    adaptive_ = true;
    // Learning restarts from nothing: the threshold begins at its floor and the background at
    // zero.
    threshold_ = MinThreshold;
    backgroundQ4_ = 0;
    hangoverLeft_ = 0;
}

unsigned SilenceDetector::level(const int16_t* samples, std::size_t count) {
    if (!samples || count == 0)
        return 0;
    // The sum is 64-bit and each sample is widened to int before abs, so -32768 cannot overflow;
    // samples {100, -300} give 200.
    uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<unsigned>(std::abs(static_cast<int>(samples[i])));
    return static_cast<unsigned>(sum / count);
}

bool SilenceDetector::detect(const int16_t* samples, std::size_t count) {
    const unsigned frameLevel = level(samples, count);
    const bool below = frameLevel <= threshold_;
    if (!adaptive_)
        return below;
    // The frame is classed against the threshold from before this update; the hangover then
    // bridges short dips after speech.
    adapt(frameLevel, below);
    if (!below) {
        hangoverLeft_ = hangoverFrames_;
        return false;
    }
    if (hangoverLeft_ > 0) {
        --hangoverLeft_;
        return false;
    }
    return true;
}

void SilenceDetector::adapt(unsigned frameLevel, bool silent) {
    const uint32_t target = frameLevel * 16u;
    // Quick to follow the background while silent; slow to creep up under speech, so a louder
    // steady noise is eventually learned without speech raising the threshold much.
    const unsigned shift = silent ? 3 : 8;
    if (target > backgroundQ4_)
        backgroundQ4_ += (target - backgroundQ4_) >> shift;
    else
        backgroundQ4_ -= (backgroundQ4_ - target) >> 3;
    // Background Q4 times 16/8/16 is twice the background level: a level of 50 (Q4 800) gives a
    // threshold of 100, while a level of 10 gives 20 and is raised to the floor of 40.
    const unsigned follow = backgroundQ4_ * BackgroundFactorEighths / 8 / 16;
    threshold_ = std::clamp(follow, MinThreshold, MaxThreshold);
}

} // namespace stack
