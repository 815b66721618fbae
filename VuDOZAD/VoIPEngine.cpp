// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/VoIPEngine.h"

#include "Platform/Foundation/Shared.h"

#include <QtGlobal>

VoIPEngine& VoIPEngine::shared() {
    VoIPEngine* engine = platform::SharedSlot<VoIPEngine>::current.load();
    if (!engine)
        qFatal("no telephony engine is installed (the executable installs it at start-up)");
    return *engine;
}
