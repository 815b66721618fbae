// SPDX-License-Identifier: GPL-3.0-or-later
// The device's model and system version as the client descriptions report them. Any thread.
#pragma once

#include <QString>

namespace platform {

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    static DeviceInfo& shared();

    // User default "Device/Model" when set, else "Linux " + CPU architecture ("Linux x86_64").
    virtual QString model() const = 0;
    // User default "Device/SystemVersion" when set, else the kernel's "major.minor" ("6.1").
    virtual QString systemVersion() const = 0;
};

class SystemDeviceInfo : public DeviceInfo {
public:
    QString model() const override;
    QString systemVersion() const override;
};

} // namespace platform
