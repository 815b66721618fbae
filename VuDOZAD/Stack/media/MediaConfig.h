// SPDX-License-Identifier: GPL-3.0-or-later
// Settings of the media subsystem, given to UserAgent::init and MediaEndpoint::init. A value
// type; whoever holds a copy owns it.
#pragma once

#include <string>

namespace stack {

struct MediaConfig {
    unsigned clockRate = 8000;    // the bridge's rate
    unsigned sndClockRate = 8000; // the sound device's rate (resampled when they differ)
    unsigned channelCount = 1;
    unsigned audioFramePtime = 20; // ms per bridge tick
    unsigned ecTailLen = 200;      // echo canceller tail in ms; 0 turns it off
    bool noVad = true;             // clears every codec's voice activity detection
    int sndAutoCloseTime = 1;      // s idle before the device closes; 0 at the next check; -1 never
    bool enableIce = false;        // not supported; the engine reports it
    unsigned quality = 8;          // resampler quality 0..10
    unsigned maxMediaPorts = 254;  // bridge slots, the sound device's included
    // Jitter buffer, ms; -1 takes the buffer's own default.
    int jbInit = -1;
    int jbMinPre = -1;
    int jbMaxPre = -1;
    int jbMax = -1;
    bool sndLowLatency = true;    // the device's lowest reliable latency; off: the two below
    unsigned sndRecLatency = 100; // ms
    unsigned sndPlayLatency = 140;
    std::string soundDevice = "auto"; // "portaudio", "null" or "auto"

    // Samples in one bridge tick: clock × ptime / 1000 × channels (160 at 8 kHz).
    unsigned samplesPerFrame() const { return clockRate * audioFramePtime / 1000 * channelCount; }
};

} // namespace stack
