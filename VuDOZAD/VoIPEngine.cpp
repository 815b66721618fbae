// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/VoIPEngine.h"

#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/VoIPCore.h"

VoIPEngine& VoIPEngine::shared() {
    // An engine installed by a test comes first; otherwise the VoIPCore singleton is returned.
    if (VoIPEngine* replaced = platform::SharedSlot<VoIPEngine>::current.load())
        return *replaced;
    return VoIPCore::sharedInstance();
}
