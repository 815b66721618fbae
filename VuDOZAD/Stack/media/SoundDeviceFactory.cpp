// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/SoundDeviceFactory.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/Stack/media/NullSoundDevice.h"
#include "VuDOZAD/Stack/media/PortAudioSoundDevice.h"

#include <QDebug>
#include <atomic>

namespace stack {

SoundDeviceFactory& SoundDeviceFactory::shared() {
    return platform::sharedOr<SoundDeviceFactory, SoundDeviceFactory>();
}

std::string SoundDeviceFactory::configuredKind() {
    const QString kind =
        platform::Deployment::shared().optionalValue("media.soundDevice").toString();
    // An absent or empty setting means "auto".
    return kind.isEmpty() ? std::string("auto") : kind.toStdString();
}

bool SoundDeviceFactory::configuredLowLatency() {
    // Only the exact value "fixed" turns low latency off; an absent key gives true.
    return platform::Deployment::shared().optionalValue("media.soundLatency").toString() != "fixed";
}

std::unique_ptr<SoundDevice> SoundDeviceFactory::create(const std::string& kind) {
    // Kinds are matched exactly, so a name with other casing is unknown and yields null.
    if (kind == "null")
        return std::make_unique<NullSoundDevice>();
    if (kind == "portaudio")
        return std::make_unique<PortAudioSoundDevice>();
    if (kind != "auto")
        return nullptr;
    if (PortAudioSoundDevice::hasDefaultDevices())
        return std::make_unique<PortAudioSoundDevice>();
    // The flag is shared by all calls and threads: exchange lets only the first fallback log, and
    // later ones stay silent.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qWarning("No default sound input and output: calls use the null sound device");
    return std::make_unique<NullSoundDevice>();
}

} // namespace stack
