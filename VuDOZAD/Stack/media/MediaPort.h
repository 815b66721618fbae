// SPDX-License-Identifier: GPL-3.0-or-later
// A participant of the conference bridge: it gives the bridge one frame per tick and takes the
// bridge's mix. Both calls come from the audio thread with the bridge lock held; a port must not
// block in them.
#pragma once

#include <cstdint>

namespace stack {

class MediaPort {
public:
    virtual ~MediaPort() = default;

    virtual unsigned clockRate() const = 0;
    virtual unsigned samplesPerFrame() const = 0; // one bridge tick at the port's rate

    // The port's next frame; false when it has nothing (the bridge uses silence).
    virtual bool getFrame(int16_t* samples) = 0;
    // What the bridge sends to the port this tick.
    virtual void putFrame(const int16_t* samples) = 0;
};

} // namespace stack
