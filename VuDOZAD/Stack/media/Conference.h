// SPDX-License-Identifier: GPL-3.0-or-later
// The conference bridge: slot 0 is the sound device, other slots are ports (streams, tones).
// Connections are one-way; mixing is 32-bit, scaled down instead of clipping; each slot has an
// rx level (port -> bridge) and a tx level (bridge -> port). Its API runs on the stack thread;
// processFrame() runs on the audio thread. The bridge lock is held only briefly by both.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/MediaConfig.h"
#include "VuDOZAD/Stack/media/MediaPort.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace stack {

class EchoCanceller;
class SoundDevice;

class Conference {
public:
    explicit Conference(const MediaConfig& config);
    ~Conference();
    Conference(const Conference&) = delete;
    Conference& operator=(const Conference&) = delete;

    int addPort(MediaPort* port, int* slot); // TooMany beyond maxMediaPorts
    int removePort(int slot);
    // One-way; opens the sound device when none is open (failure: its status).
    int connect(int source, int sink);
    int disconnect(int source, int sink);
    unsigned connectionCount() const;

    // rx: port -> bridge (what the user hears from it); tx: bridge -> port (what it is sent).
    // 0.0 is silence, 1.0 leaves samples unchanged, up to 2.0; InvalidArgument otherwise.
    int adjustRxLevel(int slot, float level) { return adjustLevel(slot, level, true); }
    int adjustTxLevel(int slot, float level) { return adjustLevel(slot, level, false); }
    float rxLevel(int slot) const { return level(slot, true); } // -1 for an unknown slot
    float txLevel(int slot) const { return level(slot, false); }

    // Sound device (slot 0). A failure reports "Error opening sound device".
    int openSound();
    void closeSound();
    bool isSoundOpen() const;
    // True while a call needs the device; the idle check keeps it open then.
    void setBusyPredicate(std::function<bool()> busy);
    // Told after the device opened, on the thread that opened it, no lock of ours held.
    void setSoundOpenedHandler(std::function<void()> opened);
    // Closes the device after sndAutoCloseTime without connections or call.
    void checkIdle(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

    // Audio thread: one tick. `capture` goes out of slot 0, the mix for slot 0 into `playback`.
    void processFrame(const int16_t* capture, int16_t* playback);

    unsigned samplesPerFrame() const { return samplesPerFrame_; }

private:
    struct Slot;
    bool validSlot(int slot) const;
    int adjustLevel(int slot, float level, bool rx); // 0.0 silence .. 1.0 unchanged .. 2.0
    float level(int slot, bool rx) const;
    void onDeviceFrame(const int16_t* capture, int16_t* playback);
    int openDevice(bool& opened); // `opened`: this call opened it

    MediaConfig config_;
    unsigned samplesPerFrame_;
    mutable std::mutex mutex_; // the bridge lock
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<int32_t> mix_;
    std::vector<int16_t> out_;

    mutable std::mutex deviceMutex_; // serialises open/close (stack thread)
    std::unique_ptr<SoundDevice> device_;
    std::unique_ptr<EchoCanceller> echo_;
    std::vector<int16_t> captureCopy_;
    std::function<bool()> busy_;
    std::function<void()> soundOpened_;
    bool idle_ = false;
    std::chrono::steady_clock::time_point idleSince_;
};

} // namespace stack
