// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/Conference.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/media/EchoCanceller.h"
#include "VuDOZAD/Stack/media/SoundDeviceFactory.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace stack {
namespace {

// Upper bound accepted by adjustLevel for rx and tx levels.
constexpr float MaxLevel = 2.0f;

// A level of exactly 1.0 returns early. Other levels multiply each sample and round half away from
// zero, e.g. 1000 at 0.5 gives 500 and 3 at 0.5 gives lround(1.5) = 2.
void applyLevel(int32_t* frame, std::size_t count, float level) {
    if (level == 1.0f)
        return;
    for (std::size_t i = 0; i < count; ++i)
        frame[i] = int32_t(std::lround(frame[i] * double(level)));
}

// Whole-frame scaling instead of clipping when the mix leaves the 16-bit range.
void toPcm(const int32_t* mix, std::size_t count, int16_t* out) {
    // The peak magnitude over the whole frame decides whether scaling is needed, so every sample
    // in a loud frame is scaled by the same factor.
    int32_t peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(mix[i]));
    // Within the 16-bit range, samples are copied unchanged.
    if (peak <= 32767) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = int16_t(mix[i]);
        return;
    }
    // Each sample becomes sample × 32767 / peak in 64-bit arithmetic, since sample × 32767 can
    // exceed int32. With peak 40000: 40000 becomes 32767 and 20000 becomes 16383 (16383.5
    // truncated).
    for (std::size_t i = 0; i < count; ++i)
        out[i] = int16_t(int64_t(mix[i]) * 32767 / peak);
}

} // namespace

// Per-member state of the bridge, owned through unique_ptr in slots_; an index into slots_ is the
// slot number used by the public API.
struct Conference::Slot {
    MediaPort* port = nullptr; // null for slot 0 (the sound device)
    float rx = 1.0f;
    float tx = 1.0f;
    // Slot numbers this slot's frame is added to each tick; connections are stored only on the
    // source side.
    std::vector<int> sinks;
    std::vector<int32_t> frame; // what the slot gives this tick, at the bridge rate
    // Reset every tick; set only when the slot has sinks and produced audio.
    bool hasFrame = false;
    std::vector<int32_t> mix;
    // Number of sources mixed into this slot this tick; the tx level is applied only when it is
    // non-zero.
    unsigned sources = 0;
    // Ports at another rate.
    SpeexResamplerState* toBridge = nullptr;
    // Created together with toBridge in addPort when the port's clock differs from the bridge
    // clock, and null otherwise.
    SpeexResamplerState* toPort = nullptr;
    // One frame at the port's own size, used both for getFrame and for putFrame.
    std::vector<int16_t> portBuffer;

    ~Slot() {
        if (toBridge)
            speex_resampler_destroy(toBridge);
        if (toPort)
            speex_resampler_destroy(toPort);
    }
};

// Slot 0 is created with a null port and stands for the sound device; out_ is a bridge-sized
// scratch frame shared by the mixing passes.
Conference::Conference(const MediaConfig& config)
    : config_(config), samplesPerFrame_(config.samplesPerFrame()), out_(samplesPerFrame_) {
    auto device = std::make_unique<Slot>();
    device->frame.resize(samplesPerFrame_);
    device->mix.resize(samplesPerFrame_);
    slots_.push_back(std::move(device));
    captureCopy_.resize(samplesPerFrame_);
}

Conference::~Conference() {
    closeSound();
}

// Slot 0 is valid with a null port; removed slots stay as null pointers, so the numbers of the
// other slots do not shift.
bool Conference::validSlot(int slot) const {
    return slot >= 0 && std::size_t(slot) < slots_.size() && slots_[slot] &&
           (slot == 0 || slots_[slot]->port);
}

int Conference::addPort(MediaPort* port, int* slot) {
    // A zero clock or frame size would make the resamplers and portBuffer meaningless, so both are
    // refused.
    if (!port || !slot || port->clockRate() == 0 || port->samplesPerFrame() == 0)
        return Status::InvalidArgument;
    auto s = std::make_unique<Slot>();
    s->port = port;
    s->frame.resize(samplesPerFrame_);
    s->mix.resize(samplesPerFrame_);
    s->portBuffer.resize(port->samplesPerFrame());
    if (port->clockRate() != config_.clockRate) {
        int error = 0;
        s->toBridge = speex_resampler_init(1, port->clockRate(), config_.clockRate,
                                           int(config_.quality), &error);
        s->toPort = speex_resampler_init(1, config_.clockRate, port->clockRate(),
                                         int(config_.quality), &error);
        // Returning here destroys `s`, and ~Slot frees whichever resampler was created.
        if (!s->toBridge || !s->toPort)
            return Status::NoMemory;
    }
    std::lock_guard lock(mutex_);
    // Freed slots are reused first, starting at 1, so a number returned by removePort can be
    // handed out again; the limit only stops growth.
    for (std::size_t i = 1; i < slots_.size(); ++i) {
        if (!slots_[i]) {
            slots_[i] = std::move(s);
            *slot = int(i);
            return Status::Success;
        }
    }
    // The count includes slot 0, so with maxMediaPorts 4 at most three ports can be added.
    if (slots_.size() >= config_.maxMediaPorts)
        return Status::TooMany;
    slots_.push_back(std::move(s));
    *slot = int(slots_.size() - 1);
    return Status::Success;
}

int Conference::removePort(int slot) {
    {
        std::lock_guard lock(mutex_);
        // Slot 0 is the device and cannot be removed.
        if (slot == 0 || !validSlot(slot))
            return Status::InvalidArgument;
        // Drops the slot from every sinks list so processFrame never indexes a null slot as a
        // sink.
        for (auto& s : slots_) {
            if (s)
                std::erase(s->sinks, slot);
        }
        slots_[slot].reset();
    }
    // Called after the bridge lock is released, because checkIdle calls connectionCount, which
    // takes mutex_ again.
    checkIdle();
    return Status::Success;
}

int Conference::connect(int source, int sink) {
    {
        std::lock_guard lock(mutex_);
        if (!validSlot(source) || !validSlot(sink))
            return Status::InvalidArgument;
    }
    // The device is opened without the bridge lock held.
    if (!isSoundOpen()) {
        if (const int status = openSound(); status != Status::Success)
            return status;
    }
    std::lock_guard lock(mutex_);
    // Checked again because a slot may have been removed while the lock was released for
    // openSound.
    if (!validSlot(source) || !validSlot(sink))
        return Status::InvalidArgument;
    auto& sinks = slots_[source]->sinks;
    // A repeated connection is ignored and still returns Success.
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end())
        sinks.push_back(sink);
    return Status::Success;
}

int Conference::disconnect(int source, int sink) {
    {
        std::lock_guard lock(mutex_);
        if (!validSlot(source) || !validSlot(sink))
            return Status::InvalidArgument;
        auto& sinks = slots_[source]->sinks;
        const auto it = std::find(sinks.begin(), sinks.end(), sink);
        if (it == sinks.end())
            return Status::NotFound;
        sinks.erase(it);
    }
    // Runs outside the bridge lock for the same reason as in removePort; losing the last
    // connection may start the idle countdown.
    checkIdle();
    return Status::Success;
}

unsigned Conference::connectionCount() const {
    std::lock_guard lock(mutex_);
    unsigned count = 0;
    for (const auto& s : slots_) {
        if (s)
            count += unsigned(s->sinks.size());
    }
    return count;
}

int Conference::adjustLevel(int slot, float level, bool rx) {
    std::lock_guard lock(mutex_);
    // Written as a negated range test so NaN, for which both comparisons are false, is also
    // refused.
    if (!validSlot(slot) || !(level >= 0.0f && level <= MaxLevel))
        return Status::InvalidArgument;
    (rx ? slots_[slot]->rx : slots_[slot]->tx) = level;
    return Status::Success;
}

float Conference::level(int slot, bool rx) const {
    std::lock_guard lock(mutex_);
    if (!validSlot(slot))
        return -1.0f;
    return rx ? slots_[slot]->rx : slots_[slot]->tx;
}

// The handler is copied under deviceMutex_ and called with no lock held. It is called only when
// this call opened the device, not when it was already open.
int Conference::openSound() {
    bool opened = false;
    const int status = openDevice(opened);
    std::function<void()> told;
    if (opened) {
        std::lock_guard lock(deviceMutex_);
        told = soundOpened_;
    }
    if (told)
        told();
    return status;
}

void Conference::setSoundOpenedHandler(std::function<void()> opened) {
    std::lock_guard lock(deviceMutex_);
    soundOpened_ = std::move(opened);
}

// Holds deviceMutex_ for the whole open sequence. An already open device returns Success with
// `opened` left false.
int Conference::openDevice(bool& opened) {
    std::lock_guard lock(deviceMutex_);
    if (device_)
        return Status::Success;
    std::unique_ptr<SoundDevice> device = SoundDeviceFactory::shared().create(config_.soundDevice);
    int status = device ? Status::Success : Status::InvalidArgument;
    SoundDeviceParams params;
    params.clockRate = config_.sndClockRate;
    params.channelCount = config_.channelCount;
    // Frame size from the device clock and frame time, e.g. 8000 and 20 give 160 samples.
    params.samplesPerFrame = config_.sndClockRate * config_.audioFramePtime / 1000;
    params.lowLatency = config_.sndLowLatency;
    params.recLatencyMs = config_.sndRecLatency;
    params.playLatencyMs = config_.sndPlayLatency;
    if (status == Status::Success && params.clockRate != config_.clockRate)
        status = Status::InvalidArgument; // the device and the bridge share one rate
    // Each device callback runs onDeviceFrame; the device's own sample count argument is not used.
    if (status == Status::Success)
        status = device->open(params, [this](const int16_t* capture, int16_t* playback,
                                             std::size_t) { onDeviceFrame(capture, playback); });
    // The echo canceller is built only when ecTailLen is positive, after opening, so it can use
    // the device's echo latency.
    if (status == Status::Success && config_.ecTailLen > 0) {
        echo_ = std::make_unique<EchoCanceller>(samplesPerFrame_, config_.clockRate,
                                                config_.ecTailLen, device->echoLatencySamples());
        if (!echo_->isValid())
            status = Status::NoMemory;
    }
    if (status == Status::Success)
        status = device->start();
    // Any failed step closes the device, drops the canceller and reports the error; device_ stays
    // null, so the next connect tries again.
    if (status != Status::Success) {
        if (device)
            device->close();
        echo_.reset();
        reportError("Conference", "Error opening sound device", status);
        return status;
    }
    device_ = std::move(device);
    // Clearing idle_ restarts the auto-close countdown for the new device.
    idle_ = false;
    opened = true;
    return Status::Success;
}

void Conference::closeSound() {
    std::lock_guard lock(deviceMutex_);
    if (!device_)
        return;
    device_->close(); // the audio thread has stopped when this returns
    device_.reset();
    // The canceller is dropped only after the audio thread has stopped using it.
    echo_.reset();
}

bool Conference::isSoundOpen() const {
    std::lock_guard lock(deviceMutex_);
    return device_ != nullptr;
}

void Conference::setBusyPredicate(std::function<bool()> busy) {
    std::lock_guard lock(deviceMutex_);
    busy_ = std::move(busy);
}

// The busy predicate is copied under deviceMutex_ and called outside it, and connectionCount takes
// the bridge lock separately.
void Conference::checkIdle(std::chrono::steady_clock::time_point now) {
    std::function<bool()> busy;
    {
        std::lock_guard lock(deviceMutex_);
        if (!device_)
            return;
        busy = busy_;
    }
    if (connectionCount() > 0 || (busy && busy())) {
        idle_ = false;
        return;
    }
    // idleSince_ is set only on the first idle check after activity, so later checks measure from
    // that moment. With sndAutoCloseTime 5, idleness first seen at t=0 closes the device at the
    // first check at or after t=5. A value of 0 closes it at the first idle check.
    if (!idle_) {
        idle_ = true;
        idleSince_ = now;
    }
    // A negative auto-close time keeps the device open indefinitely.
    if (config_.sndAutoCloseTime < 0)
        return;
    if (now - idleSince_ >= std::chrono::seconds(config_.sndAutoCloseTime))
        closeSound();
}

void Conference::onDeviceFrame(const int16_t* capture, int16_t* playback) {
    // The capture buffer is const and the canceller cleans in place, so a private copy is cleaned
    // and then mixed.
    std::copy(capture, capture + samplesPerFrame_, captureCopy_.begin());
    if (echo_)
        echo_->capture(captureCopy_.data());
    processFrame(captureCopy_.data(), playback);
    // The canceller records the mixed playback frame after the mix, as the reference for later
    // captures.
    if (echo_)
        echo_->playback(playback);
}

// Three passes under the bridge lock: gather each slot's frame, add frames into their sinks'
// mixes, then deliver every mix.
void Conference::processFrame(const int16_t* capture, int16_t* playback) {
    std::lock_guard lock(mutex_);
    const std::size_t n = samplesPerFrame_;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot* s = slots_[i].get();
        if (!s)
            continue;
        // Every slot is cleared, including slots without sinks, so no mix from an earlier tick is
        // delivered again.
        std::fill(s->mix.begin(), s->mix.end(), 0);
        s->sources = 0;
        s->hasFrame = false;
        // Ports with no sinks are not asked for a frame this tick.
        if (s->sinks.empty())
            continue;
        if (i == 0) {
            std::copy(capture, capture + n, s->frame.begin());
            s->hasFrame = true;
        } else if (s->port->getFrame(s->portBuffer.data())) {
            // out_ is zeroed first, so if the resampler yields fewer than n samples the rest of
            // the frame is silence.
            if (s->toBridge) {
                spx_uint32_t inLength = spx_uint32_t(s->portBuffer.size());
                spx_uint32_t outLength = spx_uint32_t(n);
                std::fill(out_.begin(), out_.end(), int16_t(0));
                speex_resampler_process_int(s->toBridge, 0, s->portBuffer.data(), &inLength,
                                            out_.data(), &outLength);
                std::copy(out_.begin(), out_.end(), s->frame.begin());
            } else {
                std::copy(s->portBuffer.begin(), s->portBuffer.end(), s->frame.begin());
            }
            s->hasFrame = true;
        }
        // The rx level is applied once to the source frame, before it reaches any sink.
        if (s->hasFrame)
            applyLevel(s->frame.data(), n, s->rx);
    }
    for (const auto& s : slots_) {
        if (!s || !s->hasFrame)
            continue;
        // Sums stay in 32 bits; toPcm handles values beyond 16 bits later.
        for (const int sink : s->sinks) {
            Slot* d = slots_[sink].get();
            for (std::size_t k = 0; k < n; ++k)
                d->mix[k] += s->frame[k];
            ++d->sources;
        }
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot* d = slots_[i].get();
        if (!d)
            continue;
        // With no sources the mix stays zero and the tx level is skipped.
        if (d->sources > 0)
            applyLevel(d->mix.data(), n, d->tx);
        // Slot 0's mix goes straight into the device playback buffer; port mixes pass through
        // out_.
        int16_t* target = i == 0 ? playback : out_.data();
        toPcm(d->mix.data(), n, target);
        if (i == 0)
            continue;
        if (d->toPort) {
            spx_uint32_t inLength = spx_uint32_t(n);
            spx_uint32_t outLength = spx_uint32_t(d->portBuffer.size());
            // Zeroed for the same reason as the toBridge path: a short resampler output leaves
            // silence.
            std::fill(d->portBuffer.begin(), d->portBuffer.end(), int16_t(0));
            speex_resampler_process_int(d->toPort, 0, out_.data(), &inLength, d->portBuffer.data(),
                                        &outLength);
            d->port->putFrame(d->portBuffer.data());
        } else {
            // Every port receives a frame each tick, silence when nothing is connected to it.
            d->port->putFrame(out_.data());
        }
    }
}

} // namespace stack
