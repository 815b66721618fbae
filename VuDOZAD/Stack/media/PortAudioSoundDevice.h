// SPDX-License-Identifier: GPL-3.0-or-later
// The host's default sound input and output through PortAudio: full duplex, 16-bit mono. When
// the device refuses the bridge's rate it runs at its own and speexdsp resamples both ways.
// Controlled from the stack thread; the callback runs on PortAudio's audio thread.
#pragma once

#include "VuDOZAD/Stack/media/SoundDevice.h"

#include <vector>

struct SpeexResamplerState_;
struct PaStreamCallbackTimeInfo;

namespace stack {

class PortAudioSoundDevice : public SoundDevice {
public:
    ~PortAudioSoundDevice() override;

    // True when PortAudio finds a default input and a default output device.
    static bool hasDefaultDevices();
    // The default devices' lowest reliable latencies in seconds; false without both devices.
    static bool defaultLowLatencies(double& input, double& output);

    int open(const SoundDeviceParams& params, FrameCallback callback) override;
    int start() override;
    void stop() override;
    void close() override;
    unsigned echoLatencySamples() const override { return echoLatency_; }

    unsigned deviceRate() const { return deviceRate_; }

    // The latency in seconds to ask of a device reporting `reportedLow` as its lowest reliable
    // one: that, unless `params` asks for the fixed `fixedMs` or the device reports none.
    static double suggestedLatency(const SoundDeviceParams& params, double reportedLow,
                                   unsigned fixedMs);

private:
    static int onAudio(const void* input, void* output, unsigned long frames,
                       const PaStreamCallbackTimeInfo* time, unsigned long flags, void* self);
    int process(const int16_t* input, int16_t* output, unsigned long frames);
    int openStream(double rate, unsigned long framesPerBuffer);

    SoundDeviceParams params_;
    FrameCallback callback_;
    void* stream_ = nullptr;
    bool initialised_ = false;
    unsigned deviceRate_ = 0;
    unsigned echoLatency_ = 0;
    SpeexResamplerState_* toBridge_ = nullptr;
    SpeexResamplerState_* toDevice_ = nullptr;
    std::vector<int16_t> capture_;
    std::vector<int16_t> playback_;
};

} // namespace stack
