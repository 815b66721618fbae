// SPDX-License-Identifier: GPL-3.0-or-later
#include "Signal.h"

#include <cmath>

namespace mediatest {

// Sample i is round(amplitude * sin(2π * hz * i / rate)); for example 8000 * 3 samples at 8000 Hz
// make a 3 s tone.
std::vector<int16_t> sine(double hz, double amplitude, int samples, int rate) {
    std::vector<int16_t> out(samples);
    for (int i = 0; i < samples; ++i)
        out[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return out;
}

std::vector<int16_t> chirp(double f0, double f1, double amplitude, int samples, int rate) {
    std::vector<int16_t> out(samples);
    const double duration = double(samples) / rate;
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        // The phase is the integral of a frequency rising linearly from f0 at t = 0 to f1 at t =
        // duration.
        const double phase = 2 * M_PI * (f0 * t + (f1 - f0) * t * t / (2 * duration));
        out[i] = int16_t(std::lround(amplitude * std::sin(phase)));
    }
    return out;
}

// For each lag, out[i + lag] is compared with in[i] from `skip` on. SNR = 10 log10(sum of in² /
// sum of difference²), with the noise floored at 1, so a perfect match still gives a finite value.
// Only a strictly higher SNR replaces the best, so the smallest lag wins a tie.
LagSnr bestLagSnr(const std::vector<int16_t>& in, const std::vector<int16_t>& out, int minLag,
                  int maxLag, int skip) {
    LagSnr best;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double signal = 0;
        double noise = 0;
        // The sum stops at the end of whichever signal runs out first.
        for (size_t i = skip; i + lag < out.size() && i < in.size(); ++i) {
            const double d = double(out[i + lag]) - in[i];
            signal += double(in[i]) * in[i];
            noise += d * d;
        }
        const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
        if (snr > best.snrDb)
            best = LagSnr{lag, snr};
    }
    return best;
}

double goertzelShare(const int16_t* samples, int count, double hz, int rate) {
    // The Goertzel recurrence coefficient for `hz`.
    const double coeff = 2 * std::cos(2 * M_PI * hz / rate);
    double s1 = 0;
    double s2 = 0;
    double energy = 0;
    for (int i = 0; i < count; ++i) {
        const double s = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
        energy += double(samples[i]) * samples[i];
    }
    // The squared magnitude at `hz`, taken from the last two recurrence states.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A pure tone at hz gives power = energy * count / 2.
    return energy > 0 ? power / (energy * count / 2) : 0;
}

double rms(const int16_t* samples, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    // A count of 0 gives 0.
    return count > 0 ? std::sqrt(sum / count) : 0;
}

bool carriesTone(const int16_t* samples, int count, double hz, int rate) {
    // Both tests must pass: loud enough (RMS over 1000) and mostly at `hz` (a share over 0.7).
    return rms(samples, count) > 1000 && goertzelShare(samples, count, hz, rate) > 0.7;
}

int toneBlocks(const int16_t* samples, std::size_t count, double hz, int rate) {
    // A block is rate / 50 samples, 160 at 8000 Hz. A partial block left at the end is not
    // counted.
    const std::size_t block = std::size_t(rate) / 50;
    int blocks = 0;
    for (std::size_t at = 0; at + block <= count; at += block)
        blocks += carriesTone(samples + at, int(block), hz, rate) ? 1 : 0;
    return blocks;
}

} // namespace mediatest
