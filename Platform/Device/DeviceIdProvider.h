// SPDX-License-Identifier: GPL-3.0-or-later
// A stable identifier for this installation: 40 lower-case hex digits of a random 160-bit value
// from the system's CSPRNG, made once and kept in the user default "Device/ID". No hardware
// identifier is read. Any thread.
#pragma once

#include <QString>

namespace platform {

class DeviceIdProvider {
public:
    virtual ~DeviceIdProvider() = default;
    static DeviceIdProvider& shared();

    virtual QString deviceId() = 0; // null or empty when it could not be made
};

class StoredDeviceIdProvider : public DeviceIdProvider {
public:
    QString deviceId() override;
};

} // namespace platform
