// SPDX-License-Identifier: GPL-3.0-or-later
// The subscriber's mobile carrier as far as a desktop knows it: the user default
// "Carrier/ISOCountryCode" (absent = no SIM, no provider). Main thread.
#pragma once

#include <QString>
#include <optional>

namespace platform {

struct CarrierProvider {
    QString isoCountryCode; // lower-case ISO 3166 code, possibly empty or null
};

class CarrierInfo {
public:
    virtual ~CarrierInfo() = default;
    static CarrierInfo& shared(); // the settings-backed one, or a test's replacement

    // The cellular provider, or nothing when there is none.
    virtual std::optional<CarrierProvider> subscriberCellularProvider() const = 0;
};

class SettingsCarrierInfo : public CarrierInfo {
public:
    std::optional<CarrierProvider> subscriberCellularProvider() const override;
};

} // namespace platform
