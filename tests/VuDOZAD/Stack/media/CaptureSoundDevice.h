// SPDX-License-Identifier: GPL-3.0-or-later
// A null sound device for tests: it captures from a fed buffer (then silence) and keeps what
// was played, up to a bound. Fed and read from the test thread while its clock thread runs.
#pragma once

#include "VuDOZAD/Stack/media/NullSoundDevice.h"
#include "VuDOZAD/Stack/media/SoundDeviceFactory.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace mediatest {

class CaptureSoundDevice : public stack::NullSoundDevice {
public:
    explicit CaptureSoundDevice(std::size_t maxPlayed = 8000 * 30) : maxPlayed_(maxPlayed) {}

    // Without a clock the device never calls back: the test drives the bridge itself.
    void setClockless(bool clockless) { clockless_ = clockless; }
    int start() override;

    void feed(const std::vector<int16_t>& samples);
    std::vector<int16_t> played() const;
    std::size_t playedCount() const;
    // Computes each captured frame from the samples played so far (an acoustic echo).
    void setEcho(
        std::function<void(const std::vector<int16_t>& played, int16_t* capture, std::size_t count)>
            echo);

protected:
    void capture(int16_t* samples, std::size_t count) override;
    void played(const int16_t* samples, std::size_t count) override;

private:
    std::size_t maxPlayed_;
    bool clockless_ = false;
    mutable std::mutex mutex_;
    std::deque<int16_t> toCapture_;
    std::vector<int16_t> played_;
    std::function<void(const std::vector<int16_t>&, int16_t*, std::size_t)> echo_;
};

// A factory whose devices are CaptureSoundDevices (kept for the test to reach), or none.
class CaptureDeviceFactory : public stack::SoundDeviceFactory {
public:
    std::unique_ptr<stack::SoundDevice> create(const std::string& kind) override;
    CaptureSoundDevice* last() const { return last_; }
    int created() const { return created_; }
    bool fail = false;
    bool clockless = false;
    std::function<void(CaptureSoundDevice&)> prepare;

private:
    CaptureSoundDevice* last_ = nullptr;
    int created_ = 0;
};

} // namespace mediatest
