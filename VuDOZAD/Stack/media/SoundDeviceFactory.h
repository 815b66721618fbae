// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the sound device the configuration names: "portaudio", "null", or "auto" (PortAudio
// when the host has a default input and output, else the null device with one warning).
// The shared instance is replaceable by tests (platform::ScopedShared). Stack thread.
#pragma once

#include "VuDOZAD/Stack/media/SoundDevice.h"

#include <memory>
#include <string>

namespace stack {

class SoundDeviceFactory {
public:
    virtual ~SoundDeviceFactory() = default;
    static SoundDeviceFactory& shared();

    // Null for an unknown kind.
    virtual std::unique_ptr<SoundDevice> create(const std::string& kind);

    // The kind the deployment names (key "media.soundDevice"), "auto" when it names none:
    // what the engine puts in MediaConfig::soundDevice.
    static std::string configuredKind();
    // The deployment's "media.soundLatency": "fixed" asks devices for 100 ms in and 140 ms out
    // (for devices that underrun at their lowest); anything else the device's lowest reliable.
    static bool configuredLowLatency();
};

} // namespace stack
