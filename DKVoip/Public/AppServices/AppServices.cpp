// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/AppServices/AppServices.h"

#include "Platform/Foundation/Shared.h"

AppServices* uApp() {
    // Loaded on each call, so a scoped replacement is seen by every later call.
    return platform::SharedSlot<AppServices>::current.load();
}
