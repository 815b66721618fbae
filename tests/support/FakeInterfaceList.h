// SPDX-License-Identifier: GPL-3.0-or-later
// An interface list a test writes, or an unreadable one (nothing). Thread-safe.
#pragma once

#include "Platform/Reachability/InterfaceList.h"

#include <QMutex>

class FakeInterfaceList : public platform::InterfaceList {
public:
    std::optional<QList<platform::InterfaceEntry>> entries() override;

    void setEntries(std::optional<QList<platform::InterfaceEntry>> entries);
    // Appends one entry: `name` as the kernel gives it ("eth0:1").
    void add(const QString& name, platform::InterfaceEntry::Family family, const QString& address,
             bool up = true);

private:
    mutable QMutex mutex_;
    std::optional<QList<platform::InterfaceEntry>> entries_ = QList<platform::InterfaceEntry>();
};
