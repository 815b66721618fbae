// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/Reachability.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceReachability, LoopbackHostsAreAlwaysReachable) {
    platform::InterfaceReachability reachability;
    for (const char* host : {"127.0.0.1", "127.0.0.53", "::1", "localhost", "LocalHost"})
        EXPECT_TRUE(reachability.canConnectTo(QString::fromLatin1(host))) << host;

    // Any other host only over an up, non-loopback interface with an address.
    for (const char* host : {"192.0.2.7", "sip.example.test", "localhost.example.test", ""}) {
        EXPECT_EQ(reachability.canConnectTo(QString::fromLatin1(host)),
                  platform::hasOnlineInterface())
            << host;
        EXPECT_FALSE(platform::isLoopbackHost(QString::fromLatin1(host))) << host;
    }
}

} // namespace
