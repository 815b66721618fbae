// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's interface addresses in kernel order (getifaddrs). Blocking; any thread.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace platform {

struct InterfaceEntry {
    enum class Family { IPv4, IPv6, Other };
    QString name; // as the kernel gives it, aliases included ("eth0:1")
    Family family = Family::Other;
    QString address; // numeric form; empty for Other
    bool up = false;
};

class InterfaceList {
public:
    virtual ~InterfaceList() = default;
    static InterfaceList& shared();
    // Nothing when the list cannot be read.
    virtual std::optional<QList<InterfaceEntry>> entries() = 0;
};

class SystemInterfaceList : public InterfaceList {
public:
    std::optional<QList<InterfaceEntry>> entries() override;
};

} // namespace platform
