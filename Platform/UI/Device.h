// SPDX-License-Identifier: GPL-3.0-or-later
// Device switches the screens set: proximity monitoring (the call screen turns it on). A
// desktop has no proximity sensor, so the switch is only kept. Main thread only.
#pragma once

namespace ui {

class Device {
public:
    virtual ~Device() = default;
    static Device& shared();

    virtual void setProximityMonitoringEnabled(bool enabled) { proximity_ = enabled; }
    virtual bool isProximityMonitoringEnabled() const { return proximity_; }

private:
    bool proximity_ = false;
};

} // namespace ui
