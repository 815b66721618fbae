// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptureSoundDevice.h"

#include <algorithm>

namespace mediatest {

int CaptureSoundDevice::start() {
    return clockless_ ? stack::Status::Success : NullSoundDevice::start();
}

void CaptureSoundDevice::feed(const std::vector<int16_t>& samples) {
    std::lock_guard lock(mutex_);
    toCapture_.insert(toCapture_.end(), samples.begin(), samples.end());
}

std::vector<int16_t> CaptureSoundDevice::played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

std::size_t CaptureSoundDevice::playedCount() const {
    std::lock_guard lock(mutex_);
    return played_.size();
}

void CaptureSoundDevice::setEcho(
    std::function<void(const std::vector<int16_t>&, int16_t*, std::size_t)> echo) {
    std::lock_guard lock(mutex_);
    echo_ = std::move(echo);
}

void CaptureSoundDevice::capture(int16_t* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    if (echo_) {
        echo_(played_, samples, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = toCapture_.empty() ? int16_t(0) : toCapture_.front();
        if (!toCapture_.empty())
            toCapture_.pop_front();
    }
}

void CaptureSoundDevice::played(const int16_t* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    if (played_.size() + count <= maxPlayed_)
        played_.insert(played_.end(), samples, samples + count);
}

std::unique_ptr<stack::SoundDevice> CaptureDeviceFactory::create(const std::string&) {
    ++created_;
    if (fail)
        return nullptr;
    auto device = std::make_unique<CaptureSoundDevice>();
    device->setClockless(clockless);
    last_ = device.get();
    if (prepare)
        prepare(*device);
    return device;
}

} // namespace mediatest
