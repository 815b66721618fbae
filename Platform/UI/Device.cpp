// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Device.h"

#include "Platform/Foundation/Shared.h"

namespace ui {

// Returns the shared Device through `sharedOr`, with Device itself as the concrete type.
Device& Device::shared() {
    return platform::sharedOr<Device, Device>();
}

} // namespace ui
