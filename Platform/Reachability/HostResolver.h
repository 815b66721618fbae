// SPDX-License-Identifier: GPL-3.0-or-later
// Host-name resolution to the first IPv4 address (getaddrinfo, AF_INET). Blocking; any thread.
#pragma once

#include <QString>

namespace platform {

class HostResolver {
public:
    virtual ~HostResolver() = default;
    static HostResolver& shared();
    virtual QString firstIPv4(const QString& host) = 0; // dotted quad, null on failure
};

class SystemHostResolver : public HostResolver {
public:
    QString firstIPv4(const QString& host) override;
};

} // namespace platform
