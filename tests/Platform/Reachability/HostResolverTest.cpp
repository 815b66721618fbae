// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/HostResolver.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemHostResolver, GivesTheFirstIPv4AddressOrNull) {
    const struct {
        const char* host;
        const char* expected; // nullptr: no address
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.1", "127.0.0.1"}, // what inet_aton makes of the short form
        {"localhost", "127.0.0.1"},
        {"::1", nullptr}, // no IPv4 form
        {"", nullptr},
    };
    platform::SystemHostResolver resolver;
    for (const auto& c : cases) {
        const QString address = resolver.firstIPv4(QString::fromUtf8(c.host));
        if (c.expected)
            EXPECT_EQ(address, QString::fromLatin1(c.expected)) << c.host;
        else
            EXPECT_TRUE(address.isNull()) << c.host << " gave " << qPrintable(address);
    }
}

} // namespace
