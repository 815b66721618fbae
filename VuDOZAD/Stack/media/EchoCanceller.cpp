// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/EchoCanceller.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cstring>

namespace stack {

EchoCanceller::EchoCanceller(unsigned samplesPerFrame, unsigned clockRate, unsigned tailMs,
                             unsigned latencySamples)
    : samplesPerFrame_(samplesPerFrame), reference_(samplesPerFrame, 0),
      cleaned_(samplesPerFrame, 0) {
    // The filter covers tailMs × clockRate / 1000 samples.
    echo_ = speex_echo_state_init(int(samplesPerFrame), int(tailMs * clockRate / 1000));
    preprocess_ = speex_preprocess_state_init(int(samplesPerFrame), int(clockRate));
    // If either state fails, isValid is false and capture and playback do nothing.
    if (!echo_ || !preprocess_)
        return;
    int rate = int(clockRate);
    speex_echo_ctl(echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_ECHO_STATE, echo_);
    // The frame played in the previous tick is the earliest that can echo into this capture.
    delayLine_.assign(latencySamples, 0);
}

EchoCanceller::~EchoCanceller() {
    if (preprocess_)
        speex_preprocess_state_destroy(preprocess_);
    if (echo_)
        speex_echo_state_destroy(echo_);
}

void EchoCanceller::capture(int16_t* samples) {
    if (!isValid())
        return;
    // The reference for this capture is taken from the delay line. It starts with latencySamples
    // zeros, so the reference lags playback by that many samples; when it runs dry, zeros are
    // used.
    for (unsigned i = 0; i < samplesPerFrame_; ++i) {
        if (delayLine_.empty()) {
            reference_[i] = 0;
        } else {
            reference_[i] = delayLine_.front();
            delayLine_.pop_front();
        }
    }
    // The output goes into cleaned_, the preprocessor runs on it in place, and the result is
    // copied back over the caller's samples.
    speex_echo_cancellation(echo_, samples, reference_.data(), cleaned_.data());
    speex_preprocess_run(preprocess_, cleaned_.data());
    std::memcpy(samples, cleaned_.data(), samplesPerFrame_ * sizeof(int16_t));
}

void EchoCanceller::playback(const int16_t* samples) {
    if (!isValid())
        return;
    delayLine_.insert(delayLine_.end(), samples, samples + samplesPerFrame_);
    // Never let the reference fall behind by more than a few frames (a stalled capture).
    const std::size_t limit = 8u * samplesPerFrame_ + reference_.size();
    // With 160-sample frames the limit is 8 × 160 + 160 = 1440 samples; older samples are dropped
    // first.
    while (delayLine_.size() > limit)
        delayLine_.pop_front();
}

} // namespace stack
