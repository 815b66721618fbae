// SPDX-License-Identifier: GPL-3.0-or-later
// The echo canceller on a delayed, attenuated echo of a far-end chirp.
#include "VuDOZAD/Stack/media/EchoCanceller.h"
#include "Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace stack;

namespace {

// Plays 6 s of a repeating chirp; the capture is the playback 0.5 × delayed by 30 ms (plus
// the 20 ms the device adds between a played frame and the next capture). Returns the level
// drop in dB over the last 2 s.
double echoLossDb(unsigned tailMs) {
    const int frame = 160;
    const auto far = mediatest::chirp(300, 3000, 8000, 8000);
    std::unique_ptr<EchoCanceller> ec;
    if (tailMs > 0)
        ec = std::make_unique<EchoCanceller>(frame, 8000, tailMs, 0);
    std::vector<int16_t> played;
    const int delay = 240;
    double echoEnergy = 0, leftEnergy = 0;
    const int frames = 6 * 50;
    for (int f = 0; f < frames; ++f) {
        std::vector<int16_t> capture(frame);
        for (int i = 0; i < frame; ++i) {
            const long at = long(played.size()) - delay + i;
            capture[i] = at >= 0 ? int16_t(played[at] / 2) : 0;
        }
        const std::vector<int16_t> echo = capture;
        if (ec)
            ec->capture(capture.data());
        if (f >= frames - 100) {
            echoEnergy += mediatest::rms(echo.data(), frame);
            leftEnergy += mediatest::rms(capture.data(), frame);
        }
        std::vector<int16_t> out(frame);
        for (int i = 0; i < frame; ++i)
            out[i] = far[(f * frame + i) % far.size()];
        if (ec)
            ec->playback(out.data());
        played.insert(played.end(), out.begin(), out.end());
    }
    return 20 * std::log10(echoEnergy / std::max(leftEnergy, 1.0));
}

TEST(EchoCanceller, RemovesAtLeastTenDecibelsOfEchoAndNothingWhenOff) {
    EXPECT_GE(echoLossDb(200), 10.0);
    EXPECT_NEAR(echoLossDb(0), 0.0, 0.01);
}

} // namespace
