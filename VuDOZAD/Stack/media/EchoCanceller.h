// SPDX-License-Identifier: GPL-3.0-or-later
// The speexdsp acoustic echo canceller between the sound device and the bridge: captured frames
// are cleaned against what was played, delayed by the device's echo latency. Audio thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace stack {

class EchoCanceller {
public:
    // tailMs × clockRate / 1000 samples of echo are modelled (1600 for 200 ms at 8 kHz).
    EchoCanceller(unsigned samplesPerFrame, unsigned clockRate, unsigned tailMs,
                  unsigned latencySamples);
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller&) = delete;
    EchoCanceller& operator=(const EchoCanceller&) = delete;

    bool isValid() const { return echo_ && preprocess_; }
    // Cleans one captured frame in place.
    void capture(int16_t* samples);
    // Records the frame just handed to the device for playback.
    void playback(const int16_t* samples);

private:
    unsigned samplesPerFrame_;
    SpeexEchoState_* echo_ = nullptr;
    SpeexPreprocessState_* preprocess_ = nullptr;
    std::deque<int16_t> delayLine_; // played samples not yet used as reference
    std::vector<int16_t> reference_;
    std::vector<int16_t> cleaned_;
};

} // namespace stack
