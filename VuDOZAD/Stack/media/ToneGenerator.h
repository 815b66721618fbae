// SPDX-License-Identifier: GPL-3.0-or-later
// A bridge port that plays a list of dual-frequency tones with on and off times, optionally
// looping (ringback, ring). play/rewind/stop on the stack thread; frames on the audio thread.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/MediaPort.h"

#include <mutex>
#include <string>
#include <vector>

namespace stack {

struct ToneDesc {
    unsigned freq1 = 0; // Hz
    unsigned freq2 = 0; // Hz; 0 plays freq1 alone
    unsigned onMs = 0;
    unsigned offMs = 0;
    unsigned volume = 0; // peak of each sine; 0 means DefaultVolume
};

class ToneGenerator : public MediaPort {
public:
    static constexpr unsigned DefaultVolume = 12288;
    static constexpr unsigned FadeInMs = 1; // applied when a tone has an off time
    static constexpr unsigned FadeOutMs = 2;

    ToneGenerator(std::string name, unsigned clockRate, unsigned channelCount,
                  unsigned samplesPerFrame, unsigned bitsPerSample, bool looping);

    // Replaces what is playing. InvalidArgument for an empty list, 0 Hz or a zero on time.
    int play(const std::vector<ToneDesc>& tones);
    void rewind();
    void stop();
    bool isBusy() const;
    const std::string& name() const { return name_; }

    unsigned clockRate() const override { return clockRate_; }
    unsigned samplesPerFrame() const override { return samplesPerFrame_; }
    bool getFrame(int16_t* samples) override;
    void putFrame(const int16_t*) override {}

private:
    int16_t sampleAt(const ToneDesc& tone, unsigned position) const;

    std::string name_;
    unsigned clockRate_;
    unsigned channelCount_;
    unsigned samplesPerFrame_;
    bool looping_;
    mutable std::mutex mutex_;
    std::vector<ToneDesc> tones_;
    std::size_t current_ = 0;
    unsigned position_ = 0; // samples into the current tone (on then off)
    bool busy_ = false;
};

} // namespace stack
