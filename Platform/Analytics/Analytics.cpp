// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Analytics/Analytics.h"

#include "Platform/Analytics/FileAnalytics.h"
#include "Platform/Foundation/Shared.h"

namespace platform {

// Gives the process-wide reporter through sharedOr, with FileAnalytics named as the implementation
// type.
Analytics& Analytics::shared() {
    return sharedOr<Analytics, FileAnalytics>();
}

} // namespace platform
