// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/NullSoundDevice.h"

#include <algorithm>
#include <chrono>

namespace stack {

NullSoundDevice::~NullSoundDevice() {
    close();
}

// A second open, a zero rate, a zero frame size or an empty callback is refused. Both buffers are
// sized to one frame and zeroed.
int NullSoundDevice::open(const SoundDeviceParams& params, FrameCallback callback) {
    if (opened_)
        return Status::InvalidOperation;
    if (params.clockRate == 0 || params.samplesPerFrame == 0 || !callback)
        return Status::InvalidArgument;
    params_ = params;
    callback_ = std::move(callback);
    captureBuffer_.assign(params.samplesPerFrame, 0);
    playBuffer_.assign(params.samplesPerFrame, 0);
    opened_ = true;
    return Status::Success;
}

// Calling start on a running device returns Success without starting a second thread.
int NullSoundDevice::start() {
    if (!opened_)
        return Status::InvalidOperation;
    if (running_)
        return Status::Success;
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return Status::Success;
}

// The loop sees the cleared flag only at its next pass, so the join can wait up to one frame
// period. Calling stop when the thread was never started is harmless.
void NullSoundDevice::stop() {
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void NullSoundDevice::close() {
    stop();
    opened_ = false;
    // The callback is cleared only after stop() has joined the thread, so run() never calls it
    // once it is cleared.
    callback_ = nullptr;
}

void NullSoundDevice::capture(int16_t* samples, std::size_t count) {
    std::fill(samples, samples + count, int16_t(0));
}

void NullSoundDevice::played(const int16_t*, std::size_t) {}

void NullSoundDevice::run() {
    using Clock = std::chrono::steady_clock;
    // The period is one frame in nanoseconds. For example, 160 samples at 8000 Hz gives 20,000,000
    // ns, which is 20 ms.
    const auto period =
        std::chrono::nanoseconds(1'000'000'000LL * params_.samplesPerFrame / params_.clockRate);
    auto deadline = Clock::now();
    while (running_) {
        capture(captureBuffer_.data(), captureBuffer_.size());
        callback_(captureBuffer_.data(), playBuffer_.data(), playBuffer_.size());
        played(playBuffer_.data(), playBuffer_.size());
        // The deadline advances from its previous value, not from now, so time spent in the
        // callback does not add up. After a late pass, sleep_until returns at once and the loop
        // catches up.
        deadline += period;
        std::this_thread::sleep_until(deadline);
    }
}

} // namespace stack
