// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/KXReachabilityProbe.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Reachability/Reachability.h"

KXReachabilityProbe& KXReachabilityProbe::shared() {
    return platform::sharedOr<KXReachabilityProbe, KXReachabilityProbe>();
}

// An empty host yields no flags at all; otherwise platform::Reachability's yes or no becomes
// Reachable (2) or 0, so no other flag is ever set here.
std::optional<unsigned> KXReachabilityProbe::flags(const QString& host) {
    if (host.isEmpty())
        return std::nullopt;
    return platform::Reachability::shared().canConnectTo(host) ? Reachable : 0u;
}
