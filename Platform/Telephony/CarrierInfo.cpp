// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Telephony/CarrierInfo.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"

namespace platform {

CarrierInfo& CarrierInfo::shared() {
    return sharedOr<CarrierInfo, SettingsCarrierInfo>();
}

std::optional<CarrierProvider> SettingsCarrierInfo::subscriberCellularProvider() const {
    // A missing default gives a null QVariant and so no provider, while a stored empty string
    // still gives a provider with an empty code.
    const QVariant code = UserDefaults::shared().value(QStringLiteral("Carrier/ISOCountryCode"));
    if (code.isNull())
        return std::nullopt;
    return CarrierProvider{code.toString()};
}

} // namespace platform
