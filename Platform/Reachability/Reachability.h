// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a host can be reached at all: yes for a loopback literal or "localhost", else yes when
// an up, non-loopback interface has an address. Blocking; any thread.
#pragma once

#include <QString>

namespace platform {

class Reachability {
public:
    virtual ~Reachability() = default;
    static Reachability& shared();
    virtual bool canConnectTo(const QString& host) = 0;
};

class InterfaceReachability : public Reachability {
public:
    bool canConnectTo(const QString& host) override;
};

// A loopback address literal ("127.0.0.1", "::1") or "localhost".
bool isLoopbackHost(const QString& host);
// An up, non-loopback interface with an address exists.
bool hasOnlineInterface();

} // namespace platform
