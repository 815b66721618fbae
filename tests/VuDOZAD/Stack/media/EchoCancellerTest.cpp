// SPDX-License-Identifier: GPL-3.0-or-later
// The echo canceller on a delayed, attenuated echo of far-end noise, at the latencies devices
// report.
#include "VuDOZAD/Stack/media/EchoCanceller.h"
#include "Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace stack;

namespace {

// Plays 6 s of noise (a fixed seed: a broadband far end the canceller converges on alike at
// every delay); the capture is the playback 0.5 × delayed by the device's reported latency
// plus 30 ms (plus the 20 ms the device adds between a played frame and the next capture).
// Returns the level drop in dB over the last 2 s.
double echoLossDb(unsigned tailMs, unsigned latencyMs = 0) {
    const int frame = 160;
    const int frames = 6 * 50;
    std::vector<int16_t> far(std::size_t(frames) * frame);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-8000, 8000);
    for (int16_t& sample : far)
        sample = int16_t(level(random));
    std::unique_ptr<EchoCanceller> ec;
    if (tailMs > 0)
        ec = std::make_unique<EchoCanceller>(frame, 8000, tailMs, latencyMs * 8);
    std::vector<int16_t> played;
    const int delay = int(latencyMs + 30) * 8;
    double echoEnergy = 0, leftEnergy = 0;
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
            out[i] = far[std::size_t(f) * frame + i];
        if (ec)
            ec->playback(out.data());
        played.insert(played.end(), out.begin(), out.end());
    }
    return 20 * std::log10(echoEnergy / std::max(leftEnergy, 1.0));
}

TEST(EchoCanceller, RemovesTheEchoAtTheDevicesLatencyAndNothingWhenOff) {
    // PortAudio reports input plus output latency: 240 ms for the requested 100 + 140 ms.
    for (const unsigned latencyMs : {0u, 240u, 400u})
        EXPECT_GE(echoLossDb(200, latencyMs), 30.0) << latencyMs << " ms";
    EXPECT_NEAR(echoLossDb(0), 0.0, 0.01);
}

} // namespace
