// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Telephony/CarrierInfo.h"

#include "Platform/Foundation/UserDefaults.h"
#include "support/TempUserDefaults.h"

#include <gtest/gtest.h>

TEST(CarrierInfo, ProviderFromTheSettings) {
    TempUserDefaults defaults;
    platform::SettingsCarrierInfo carrier;
    // With the key unset there is no provider at all; the loop then shows that any stored code,
    // even an empty one, yields a provider carrying exactly that code, read afresh on each call.
    EXPECT_FALSE(carrier.subscriberCellularProvider().has_value());
    for (const QString& code : {QString(""), QString("cn"), QString("us")}) {
        defaults->setValue("Carrier/ISOCountryCode", code);
        const auto provider = carrier.subscriberCellularProvider();
        ASSERT_TRUE(provider.has_value());
        EXPECT_EQ(provider->isoCountryCode, code);
    }
}
