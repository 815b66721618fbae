// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/InterfaceList.h"

#include <QNetworkInterface>
#include <gtest/gtest.h>

namespace {

using platform::InterfaceEntry;

// Checks SystemInterfaceList against what QNetworkInterface reports for the same machine.
TEST(SystemInterfaceList, ListsTheLoopbackAddressesLikeTheKernel) {
    const std::optional<QList<InterfaceEntry>> entries = platform::SystemInterfaceList().entries();
    ASSERT_TRUE(entries.has_value());

    const auto loopback = std::find_if(entries->begin(), entries->end(), [](const auto& entry) {
        return entry.family == InterfaceEntry::Family::IPv4 && entry.address == "127.0.0.1";
    });
    ASSERT_NE(loopback, entries->end());
    EXPECT_EQ(loopback->name, "lo");
    EXPECT_TRUE(loopback->up);

    // Every IPv4 address Qt sees is listed under the interface's name (or an alias of it).
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& address : interface.addressEntries()) {
            if (address.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const bool listed =
                std::any_of(entries->begin(), entries->end(), [&](const auto& entry) {
                    // Alias entries carry a suffix after ':', so "eth0:1" is cut to "eth0" before
                    // comparing with Qt's interface name.
                    return entry.family == InterfaceEntry::Family::IPv4 &&
                           entry.address == address.ip().toString() &&
                           entry.name.section(QLatin1Char(':'), 0, 0) == interface.name();
                });
            EXPECT_TRUE(listed) << qPrintable(interface.name()) << " "
                                << qPrintable(address.ip().toString());
        }
    }
    // Entries of family Other carry no address. Every other entry must have one.
    for (const InterfaceEntry& entry : *entries) {
        if (entry.family == InterfaceEntry::Family::Other)
            EXPECT_TRUE(entry.address.isEmpty());
        else
            EXPECT_FALSE(entry.address.isEmpty()) << qPrintable(entry.name);
    }
}

} // namespace
