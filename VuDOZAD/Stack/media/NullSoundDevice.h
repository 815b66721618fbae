// SPDX-License-Identifier: GPL-3.0-or-later
// A sound device without hardware: a clock thread calls back every frame time on absolute
// deadlines (no drift); capture is silence and playback is discarded. Subclasses may supply
// the capture and see the playback (both on the clock thread).
#pragma once

#include "VuDOZAD/Stack/media/SoundDevice.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace stack {

class NullSoundDevice : public SoundDevice {
public:
    ~NullSoundDevice() override;

    int open(const SoundDeviceParams& params, FrameCallback callback) override;
    int start() override;
    void stop() override;
    void close() override;

    bool isRunning() const { return running_; }
    const SoundDeviceParams& params() const { return params_; }

protected:
    // Clock thread: the next captured frame (default silence) and the frame just played.
    virtual void capture(int16_t* samples, std::size_t count);
    virtual void played(const int16_t* samples, std::size_t count);

private:
    void run();

    SoundDeviceParams params_;
    FrameCallback callback_;
    bool opened_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::vector<int16_t> captureBuffer_;
    std::vector<int16_t> playBuffer_;
};

} // namespace stack
