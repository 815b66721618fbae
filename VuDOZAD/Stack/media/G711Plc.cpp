// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/G711Plc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace stack {
namespace {

// Rounds to the nearest integer and clamps to the int16_t range, so blends and gains past full
// scale stick at the limit instead of wrapping.
int16_t saturate(double value) {
    return static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

} // namespace

G711Plc::G711Plc() {
    reset();
}

void G711Plc::reset() {
    history_.fill(0);
    pitchBuffer_.fill(0);
    pitch_ = PitchMin;
    loopLength_ = 0;
    position_ = 0;
    erasedSamples_ = 0;
}

// Normalised cross-correlation of the last 20 ms with the same length one lag earlier.
int G711Plc::findPitch() const {
    // The target is the newest CorrLen samples; at lag PitchMax the earlier window starts at 390 -
    // 160 - 120 = 110, still inside history_. Dividing only by that window's energy keeps the
    // ranking, since the target's energy is the same for every lag; ties keep the shorter lag.
    const int16_t* target = history_.data() + HistoryLen - CorrLen;
    double best = -1e300;
    int bestLag = PitchMin;
    for (int lag = PitchMin; lag <= PitchMax; ++lag) {
        const int16_t* earlier = target - lag;
        double corr = 0;
        double energy = 0;
        for (int i = 0; i < CorrLen; ++i) {
            corr += double(target[i]) * earlier[i];
            energy += double(earlier[i]) * earlier[i];
        }
        const double score = energy > 0 ? corr / std::sqrt(energy) : 0;
        if (score > best) {
            best = score;
            bestLag = lag;
        }
    }
    return bestLag;
}

void G711Plc::startConcealment() {
    pitch_ = findPitch();
    // Blend the last quarter period (still unplayed, behind the output delay) towards the
    // samples one period earlier, so the repeated period continues the history seamlessly.
    const int quarter = pitch_ / 4;
    // quarter is at most OverlapMax, so the whole tail lies in samples not yet output, and tail[i
    // - pitch_] reaches back at most 150 samples from the end.
    int16_t* tail = history_.data() + HistoryLen - quarter;
    for (int i = 0; i < quarter; ++i) {
        const double w = double(i + 1) / (quarter + 1);
        tail[i] = saturate(tail[i] * (1 - w) + tail[i - pitch_] * w);
    }
    // pitchBuffer_ takes the newest 3 * PitchMax samples, blended tail included; position_ starts
    // one period before its end, so pitch 80 loops over entries 280 to 359.
    std::memcpy(pitchBuffer_.data(), history_.data() + HistoryLen - 3 * PitchMax,
                sizeof pitchBuffer_);
    loopLength_ = pitch_;
    position_ = 3 * PitchMax - pitch_;
}

int16_t G711Plc::nextSynthetic() {
    // Widen the repeated stretch to two, then three periods after each 10 ms of loss.
    if (erasedSamples_ == FrameSize || erasedSamples_ == 2 * FrameSize)
        loopLength_ = std::min(loopLength_ + pitch_, 3 * PitchMax);
    const int16_t raw = pitchBuffer_[position_];
    if (++position_ >= 3 * PitchMax)
        position_ = 3 * PitchMax - loopLength_;
    double gain = 1.0;
    // Gain is 1 for the first FrameSize erased samples, then falls linearly to 0 at 480; at 280
    // erased samples it is 1 - 200/400 = 0.5.
    if (erasedSamples_ >= FrameSize)
        gain = std::max(0.0, 1.0 - double(erasedSamples_ - FrameSize) / FadeSamples);
    ++erasedSamples_;
    return saturate(raw * gain);
}

void G711Plc::pushAndDelay(int16_t* samples, std::size_t count) {
    // The history's newest OverlapMax samples are not yet played: output lags by that much.
    constexpr std::size_t Chunk = 240;
    std::array<int16_t, HistoryLen + Chunk> joined;
    while (count > 0) {
        const std::size_t n = std::min(count, Chunk);
        std::memcpy(joined.data(), history_.data(), sizeof history_);
        std::memcpy(joined.data() + HistoryLen, samples, n * sizeof(int16_t));
        // Output is read from HistoryLen - OverlapMax: with n 80, the 30 oldest unplayed history
        // samples come out first, then 50 of the new ones. The input was already copied into
        // joined, so samples can be overwritten in place.
        std::memcpy(samples, joined.data() + HistoryLen - OverlapMax, n * sizeof(int16_t));
        std::memcpy(history_.data(), joined.data() + n, sizeof history_);
        samples += n;
        count -= n;
    }
}

void G711Plc::lost(int16_t* samples, std::size_t count) {
    if (erasedSamples_ == 0)
        startConcealment();
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = nextSynthetic();
    pushAndDelay(samples, count);
}

void G711Plc::good(int16_t* samples, std::size_t count) {
    if (erasedSamples_ > 0) {
        // Rounds up: 100 erased samples count as 2 frames, so with pitch 80 the merge is min(20 +
        // 32, 80, count) = 52 samples. nextSynthetic keeps counting erased samples during it, so
        // the fade carries on under the merge.
        const int erasedFrames = (erasedSamples_ + FrameSize - 1) / FrameSize;
        const int overlap = std::min<int>(
            {pitch_ / 4 + (erasedFrames - 1) * EraseOverlapIncr, FrameSize, int(count)});
        for (int i = 0; i < overlap; ++i) {
            const double w = double(i + 1) / (overlap + 1);
            samples[i] = saturate(nextSynthetic() * (1 - w) + samples[i] * w);
        }
        // Clearing the count makes the next loss start over with a fresh pitch search.
        erasedSamples_ = 0;
    }
    pushAndDelay(samples, count);
}

} // namespace stack
