// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/PortAudioSoundDevice.h"

#include <portaudio.h>
#include <speex/speex_resampler.h>

#include <QDebug>
#include <algorithm>

namespace stack {
namespace {

// Speex quality on its 0 to 10 scale, used for both directions.
constexpr int ResamplerQuality = 8;

} // namespace

PortAudioSoundDevice::~PortAudioSoundDevice() {
    close();
}

// PortAudio is initialised and terminated around the query, so the calls stay paired and nothing
// is left open.
bool PortAudioSoundDevice::hasDefaultDevices() {
    if (Pa_Initialize() != paNoError)
        return false;
    const bool found =
        Pa_GetDefaultInputDevice() != paNoDevice && Pa_GetDefaultOutputDevice() != paNoDevice;
    Pa_Terminate();
    return found;
}

// When either default device gives no info, `input` and `output` are left unchanged and false is
// returned.
bool PortAudioSoundDevice::defaultLowLatencies(double& input, double& output) {
    if (Pa_Initialize() != paNoError)
        return false;
    const PaDeviceInfo* in = Pa_GetDeviceInfo(Pa_GetDefaultInputDevice());
    const PaDeviceInfo* out = Pa_GetDeviceInfo(Pa_GetDefaultOutputDevice());
    if (in && out) {
        input = in->defaultLowInputLatency;
        output = out->defaultLowOutputLatency;
    }
    Pa_Terminate();
    return in && out;
}

// For example, lowLatency with a reported 0.0087 returns 0.0087. A device reporting 0, or
// lowLatency off with fixedMs 140, returns 0.14.
double PortAudioSoundDevice::suggestedLatency(const SoundDeviceParams& params, double reportedLow,
                                              unsigned fixedMs) {
    if (params.lowLatency && reportedLow > 0)
        return reportedLow;
    return fixedMs / 1000.0;
}

// Opens one 16-bit channel each way on the default devices with clipping off. It returns the
// PortAudio error code rather than a Status, so open() can tell a refused sample rate apart, and
// it sets `stream_` only on success.
int PortAudioSoundDevice::openStream(double rate, unsigned long framesPerBuffer) {
    const PaDeviceIndex in = Pa_GetDefaultInputDevice();
    const PaDeviceIndex out = Pa_GetDefaultOutputDevice();
    if (in == paNoDevice || out == paNoDevice)
        return paDeviceUnavailable;
    const PaDeviceInfo* inInfo = Pa_GetDeviceInfo(in);
    const PaDeviceInfo* outInfo = Pa_GetDeviceInfo(out);
    PaStreamParameters input{in, 1, paInt16,
                             suggestedLatency(params_, inInfo ? inInfo->defaultLowInputLatency : 0,
                                              params_.recLatencyMs),
                             nullptr};
    PaStreamParameters output{out, 1, paInt16,
                              suggestedLatency(params_,
                                               outInfo ? outInfo->defaultLowOutputLatency : 0,
                                               params_.playLatencyMs),
                              nullptr};
    PaStream* stream = nullptr;
    const PaError error = Pa_OpenStream(&stream, &input, &output, rate, framesPerBuffer, paClipOff,
                                        &PortAudioSoundDevice::onAudio, this);
    if (error == paNoError)
        stream_ = stream;
    return error;
}

int PortAudioSoundDevice::open(const SoundDeviceParams& params, FrameCallback callback) {
    if (stream_)
        return Status::InvalidOperation;
    if (params.clockRate == 0 || params.samplesPerFrame == 0 || params.channelCount != 1 ||
        !callback)
        return Status::InvalidArgument;
    params_ = params;
    callback_ = std::move(callback);
    if (Pa_Initialize() != paNoError)
        return Status::InvalidOperation;
    // This flag is set as soon as initialisation succeeds, so every later failure path through
    // close() makes the matching Pa_Terminate call.
    initialised_ = true;
    deviceRate_ = params.clockRate;
    PaError error = openStream(params.clockRate, params.samplesPerFrame);
    // When the bridge rate is refused, the stream is retried at the output device's default rate.
    // The buffer is scaled to span the same time: 160 samples at 8000 Hz becomes 960 frames at
    // 48000 Hz.
    if (error == paInvalidSampleRate) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(Pa_GetDefaultOutputDevice());
        deviceRate_ = info ? unsigned(info->defaultSampleRate) : 0;
        if (deviceRate_ > 0) {
            error =
                openStream(deviceRate_, params.samplesPerFrame * deviceRate_ / params.clockRate);
        }
        if (error == paNoError) {
            int err = 0;
            // One resampler converts capture from the device rate to the bridge rate, and the
            // other converts playback the other way. A failed init leaves a null state, which the
            // check below catches.
            toBridge_ =
                speex_resampler_init(1, deviceRate_, params.clockRate, ResamplerQuality, &err);
            toDevice_ =
                speex_resampler_init(1, params.clockRate, deviceRate_, ResamplerQuality, &err);
        }
    }
    // Fails when no stream opened, or when the rates differ and either resampler is missing.
    // close() then undoes the stream, the resamplers and PortAudio.
    if (error != paNoError || (deviceRate_ != params.clockRate && (!toBridge_ || !toDevice_))) {
        qWarning("PortAudio cannot open the default device: %s", Pa_GetErrorText(error));
        close();
        return Status::InvalidOperation;
    }
    capture_.assign(params.samplesPerFrame, 0);
    playback_.assign(params.samplesPerFrame, 0);
    if (const PaStreamInfo* info = Pa_GetStreamInfo(stream_))
        echoLatency_ = unsigned((info->inputLatency + info->outputLatency) * params.clockRate);
    return Status::Success;
}

int PortAudioSoundDevice::start() {
    if (!stream_)
        return Status::InvalidOperation;
    if (Pa_IsStreamActive(stream_) == 1)
        return Status::Success;
    return Pa_StartStream(stream_) == paNoError ? Status::Success : Status::InvalidOperation;
}

void PortAudioSoundDevice::stop() {
    if (stream_ && Pa_IsStreamStopped(stream_) == 0)
        Pa_StopStream(stream_);
}

// Works from any partial state of open(). It clears `initialised_` so a repeated close does not
// terminate PortAudio twice.
void PortAudioSoundDevice::close() {
    if (stream_) {
        stop();
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }
    if (toBridge_)
        speex_resampler_destroy(toBridge_);
    if (toDevice_)
        speex_resampler_destroy(toDevice_);
    toBridge_ = toDevice_ = nullptr;
    if (initialised_)
        Pa_Terminate();
    initialised_ = false;
}

// Static trampoline for PortAudio. `self` is the `this` pointer given to Pa_OpenStream.
int PortAudioSoundDevice::onAudio(const void* input, void* output, unsigned long frames,
                                  const PaStreamCallbackTimeInfo*, unsigned long, void* self) {
    return static_cast<PortAudioSoundDevice*>(self)->process(static_cast<const int16_t*>(input),
                                                             static_cast<int16_t*>(output), frames);
}

int PortAudioSoundDevice::process(const int16_t* input, int16_t* output, unsigned long frames) {
    const std::size_t spf = params_.samplesPerFrame;
    if (!toBridge_) {
        // Same rate: PortAudio hands over exactly one frame per call.
        if (input)
            std::copy(input, input + std::min<unsigned long>(frames, spf), capture_.begin());
        else
            std::fill(capture_.begin(), capture_.end(), int16_t(0));
        // The bridge writes its mix straight into PortAudio's output buffer.
        callback_(capture_.data(), output, std::min<unsigned long>(frames, spf));
        return paContinue;
    }
    spx_uint32_t inLength = spx_uint32_t(frames);
    spx_uint32_t outLength = spx_uint32_t(spf);
    // The capture buffer is zeroed first, so a null input or a short resampler output still hands
    // the bridge silence for the rest of the frame.
    std::fill(capture_.begin(), capture_.end(), int16_t(0));
    if (input)
        speex_resampler_process_int(toBridge_, 0, input, &inLength, capture_.data(), &outLength);
    callback_(capture_.data(), playback_.data(), spf);
    inLength = spx_uint32_t(spf);
    outLength = spx_uint32_t(frames);
    // The output is zeroed first, so any device samples the resampler leaves unwritten play as
    // silence.
    std::fill(output, output + frames, int16_t(0));
    speex_resampler_process_int(toDevice_, 0, playback_.data(), &inLength, output, &outLength);
    return paContinue;
}

} // namespace stack
