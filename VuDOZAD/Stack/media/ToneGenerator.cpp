// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/ToneGenerator.h"

#include <algorithm>
#include <cmath>

namespace stack {

ToneGenerator::ToneGenerator(std::string name, unsigned clockRate, unsigned channelCount,
                             unsigned samplesPerFrame, unsigned, bool looping)
    : name_(std::move(name)), clockRate_(clockRate), channelCount_(std::max(1u, channelCount)),
      samplesPerFrame_(samplesPerFrame), looping_(looping) {}

int ToneGenerator::play(const std::vector<ToneDesc>& tones) {
    if (tones.empty() || clockRate_ == 0)
        return Status::InvalidArgument;
    for (const ToneDesc& t : tones) {
        if (t.freq1 == 0 || t.onMs == 0 || t.freq1 * 2 > clockRate_ || t.freq2 * 2 > clockRate_)
            return Status::InvalidArgument;
    }
    std::lock_guard lock(mutex_);
    tones_ = tones;
    for (ToneDesc& t : tones_) {
        if (t.volume == 0)
            t.volume = DefaultVolume;
    }
    current_ = 0;
    position_ = 0;
    busy_ = true;
    return Status::Success;
}

void ToneGenerator::rewind() {
    std::lock_guard lock(mutex_);
    current_ = 0;
    position_ = 0;
    busy_ = !tones_.empty();
}

void ToneGenerator::stop() {
    std::lock_guard lock(mutex_);
    tones_.clear();
    busy_ = false;
}

bool ToneGenerator::isBusy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

int16_t ToneGenerator::sampleAt(const ToneDesc& tone, unsigned position) const {
    const unsigned on = tone.onMs * clockRate_ / 1000;
    if (position >= on)
        return 0;
    const double t = double(position) / clockRate_;
    double value = tone.volume * std::sin(2 * M_PI * tone.freq1 * t);
    if (tone.freq2 != 0)
        value = (value + tone.volume * std::sin(2 * M_PI * tone.freq2 * t)) / 2;
    if (tone.offMs > 0) {
        const unsigned fadeIn = FadeInMs * clockRate_ / 1000;
        const unsigned fadeOut = FadeOutMs * clockRate_ / 1000;
        if (position < fadeIn)
            value *= double(position) / fadeIn;
        else if (position + fadeOut >= on)
            value *= double(on - position) / (fadeOut + 1);
    }
    return int16_t(std::lround(value));
}

bool ToneGenerator::getFrame(int16_t* samples) {
    std::lock_guard lock(mutex_);
    if (!busy_)
        return false;
    const unsigned frames = samplesPerFrame_ / channelCount_;
    for (unsigned i = 0; i < frames; ++i) {
        int16_t value = 0;
        if (current_ < tones_.size()) {
            const ToneDesc& tone = tones_[current_];
            value = sampleAt(tone, position_);
            const unsigned length = (tone.onMs + tone.offMs) * clockRate_ / 1000;
            if (++position_ >= length) {
                position_ = 0;
                if (++current_ >= tones_.size() && looping_)
                    current_ = 0;
            }
        }
        for (unsigned c = 0; c < channelCount_; ++c)
            samples[i * channelCount_ + c] = value;
    }
    if (current_ >= tones_.size())
        busy_ = false; // the last frame still carries the tail of the list
    return true;
}

} // namespace stack
