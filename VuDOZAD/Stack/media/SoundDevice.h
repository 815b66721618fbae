// SPDX-License-Identifier: GPL-3.0-or-later
// A full-duplex audio device that calls back once per frame on its own audio thread with what
// it captured and a buffer to fill for playback. Opened, started, stopped and closed from the
// stack thread; stop() returns once no callback runs.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace stack {

struct SoundDeviceParams {
    unsigned clockRate = 8000;
    unsigned channelCount = 1;
    unsigned samplesPerFrame = 160;
    // The device's own lowest reliable latencies; off: the fixed ones below, for devices that
    // underrun at their lowest.
    bool lowLatency = true;
    unsigned recLatencyMs = 100;
    unsigned playLatencyMs = 140;
};

class SoundDevice {
public:
    using FrameCallback =
        std::function<void(const int16_t* capture, int16_t* playback, std::size_t samples)>;

    virtual ~SoundDevice() = default;

    virtual int open(const SoundDeviceParams& params, FrameCallback callback) = 0;
    virtual int start() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    // How far captured echo lags what was played, in samples (0 when nothing is played back).
    virtual unsigned echoLatencySamples() const { return 0; }
};

} // namespace stack
