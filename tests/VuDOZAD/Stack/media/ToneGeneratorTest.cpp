// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's two tones, checked by their frequencies and cadence, and the tone limits.
#include "VuDOZAD/Stack/media/ToneGenerator.h"
#include "Signal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stack;

namespace {

// Pulls 20 ms frames of 160 samples (8 kHz) until `ms` is covered, so the length is rounded up to
// whole frames: 120 ms gives 6 frames, 960 samples. A frame the generator declines (getFrame
// false) is written as silence, which keeps the output length fixed whatever the tone does.
std::vector<int16_t> render(ToneGenerator& tone, int ms) {
    std::vector<int16_t> out;
    std::vector<int16_t> frame(160);
    for (int t = 0; t < ms; t += 20) {
        if (!tone.getFrame(frame.data()))
            std::fill(frame.begin(), frame.end(), int16_t(0));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// Per 10 ms block: true when the block carries both frequencies.
std::vector<bool> cadence(const std::vector<int16_t>& pcm, double f1, double f2) {
    std::vector<bool> on;
    // Blocks of 80 samples are 10 ms at 8 kHz, and a trailing partial block is skipped. A block
    // counts as on only when it is loud (rms above 1000) and each frequency's Goertzel share
    // exceeds 0.2, so a single-frequency or quiet block reads as off.
    for (std::size_t at = 0; at + 80 <= pcm.size(); at += 80) {
        const double a = mediatest::goertzelShare(pcm.data() + at, 80, f1);
        const double b = mediatest::goertzelShare(pcm.data() + at, 80, f2);
        on.push_back(mediatest::rms(pcm.data() + at, 80) > 1000 && a > 0.2 && b > 0.2);
    }
    return on;
}

TEST(ToneGenerator, RingbackAndRingCadences) {
    struct Case {
        const char* name;
        std::vector<ToneDesc> tones;
        double f1, f2;
        std::vector<int> onOffMs; // one looping period
    };
    const Case cases[] = {
        {"ringback", {{440, 480, 2000, 4000, 0}}, 440, 480, {2000, 4000}},
        {"ring",
         {{800, 640, 200, 100, 0}, {800, 640, 200, 100, 0}, {800, 640, 200, 3000, 0}},
         800,
         640,
         {200, 100, 200, 100, 200, 3000}},
    };
    for (const Case& c : cases) {
        // The final true makes the tone loop. The non-looping generator in the next test goes idle
        // once its one period has played.
        ToneGenerator tone(c.name, 8000, 1, 160, 16, true);
        ASSERT_EQ(tone.play(c.tones), Status::Success);
        EXPECT_TRUE(tone.isBusy());
        int period = 0;
        for (int ms : c.onOffMs)
            period += ms;
        // Ringback has a 6000 ms period, so two loops render 12000 ms: 600 frames, 1200 blocks.
        const auto pcm = render(tone, period * 2); // two loops
        const auto on = cadence(pcm, c.f1, c.f2);
        std::vector<bool> expected;
        for (int loop = 0; loop < 2; ++loop)
            for (std::size_t k = 0; k < c.onOffMs.size(); ++k)
                expected.insert(expected.end(), c.onOffMs[k] / 10, k % 2 == 0);
        ASSERT_EQ(on.size(), expected.size());
        EXPECT_EQ(on, expected) << c.name;
        // A looping tone is still busy after two whole periods.
        EXPECT_TRUE(tone.isBusy());
    }
}

TEST(ToneGenerator, VolumeFadesRewindAndStop) {
    ToneGenerator tone("ringback", 8000, 1, 160, 16, false);
    ASSERT_EQ(tone.play({{440, 480, 100, 20, 0}}), Status::Success);
    // 120 ms renders 960 samples. The tone is 100 ms on, 20 ms off, so samples 0 to 799 carry it
    // and 800 to 959 are its off time.
    auto pcm = render(tone, 120);
    // 1 ms (8 samples) fade-in, then the two sines of 12288 averaged.
    EXPECT_LE(std::abs(pcm[1]), 12288 / 8 + 1);
    int peak = 0;
    // The range runs from the end of the 8-sample fade-in to the start of the 16-sample fade-out
    // (800 - 16 = 784), where full amplitude is expected.
    for (int i = 8; i < 784; ++i)
        peak = std::max(peak, std::abs(int(pcm[i])));
    EXPECT_NEAR(peak, 12288, 200);
    // 2 ms fade-out ends at the on time, then silence.
    EXPECT_LE(std::abs(pcm[799]), 12288 / 16 + 1);
    EXPECT_EQ(mediatest::rms(pcm.data() + 800, 160), 0);
    EXPECT_FALSE(tone.isBusy()); // not looping: done

    // Rewinding must reproduce the first render sample for sample, so phase and fades restart as
    // well as the cadence.
    tone.rewind();
    EXPECT_TRUE(tone.isBusy());
    const auto again = render(tone, 120);
    EXPECT_EQ(again, pcm);
    tone.stop();
    EXPECT_FALSE(tone.isBusy());
    int16_t frame[160];
    EXPECT_FALSE(tone.getFrame(frame));

    ToneGenerator steady("steady", 8000, 1, 160, 16, true);
    // A second frequency of 0 gives a single sine and an off time of 0 a steady tone. With a last
    // field of 1000, the expected rms 1000/√2 ≈ 707 is that of a sine of peak 1000.
    ASSERT_EQ(steady.play({{1000, 0, 40, 0, 1000}}), Status::Success);
    pcm = render(steady, 100);
    EXPECT_NEAR(mediatest::rms(pcm.data(), 800), 1000 / std::sqrt(2.0), 20); // no fades
    // A sine starts at zero, so a nonzero second sample shows no fade-in scaled it down.
    EXPECT_NE(pcm[0 + 1], 0);
}

TEST(ToneGenerator, RefusesEmptyZeroHertzAndZeroLength) {
    ToneGenerator tone("t", 8000, 1, 160, 16, true);
    EXPECT_EQ(tone.play({}), Status::InvalidArgument);
    EXPECT_EQ(tone.play({{0, 480, 100, 100, 0}}), Status::InvalidArgument);
    EXPECT_EQ(tone.play({{440, 480, 0, 100, 0}}), Status::InvalidArgument);
    // At an 8000 Hz rate the limit is 4000 Hz.
    EXPECT_EQ(tone.play({{5000, 0, 100, 100, 0}}), Status::InvalidArgument); // above Nyquist
    EXPECT_FALSE(tone.isBusy());
}

} // namespace
