// SPDX-License-Identifier: GPL-3.0-or-later
// Test signals and measures: sines, chirps, SNR at the best lag, Goertzel power, levels, tone
// blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediatest {

std::vector<int16_t> sine(double hz, double amplitude, int samples, int rate = 8000);
// Linear frequency sweep from f0 to f1 over the length.
std::vector<int16_t> chirp(double f0, double f1, double amplitude, int samples, int rate = 8000);

struct LagSnr {
    int lag = 0;
    double snrDb = -1e9;
};
// The lag (output behind input, minLag..maxLag) with the best SNR, from `skip` on.
LagSnr bestLagSnr(const std::vector<int16_t>& in, const std::vector<int16_t>& out, int minLag,
                  int maxLag, int skip);

// Power of `hz` in the block, normalised to the block's energy (0..1).
double goertzelShare(const int16_t* samples, int count, double hz, int rate = 8000);
double rms(const int16_t* samples, int count);

// Whether a short block (a 20 ms one, say) is a tone at `hz` as loud as a played-back test
// tone: over 70% of its power at `hz` (a block of the tone half silenced has about half), its
// level well above noise.
bool carriesTone(const int16_t* samples, int count, double hz, int rate = 8000);
// How many of the 20 ms blocks of the `count` samples carry the tone at `hz`.
int toneBlocks(const int16_t* samples, std::size_t count, double hz, int rate = 8000);

} // namespace mediatest
