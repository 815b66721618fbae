// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a host's reachability flags once, as the request class's host check needs them:
// transient connection 1, reachable 2, connection required 4. Replaceable for tests
// (platform::ScopedShared). Blocking; any thread.
#pragma once

#include <QString>
#include <optional>

class KXReachabilityProbe {
public:
    enum Flag : unsigned { TransientConnection = 1, Reachable = 2, ConnectionRequired = 4 };

    virtual ~KXReachabilityProbe() = default;
    static KXReachabilityProbe& shared();

    // Nothing when no flags can be read for the host. The default turns
    // platform::Reachability's answer into Reachable or no flags.
    virtual std::optional<unsigned> flags(const QString& host);
};
