// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/InterfaceList.h"

#include "Platform/Foundation/Shared.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {

namespace {

InterfaceEntry entryOf(const ifaddrs& source) {
    InterfaceEntry entry;
    entry.name = QString::fromUtf8(source.ifa_name);
    entry.up = (source.ifa_flags & IFF_UP) != 0;
    // An entry with no address, such as an interface that has none, keeps family Other and an
    // empty address, but its name and up flag are still filled.
    if (!source.ifa_addr)
        return entry;
    // The buffer is zeroed and sized for the longer IPv6 text. When inet_ntop is skipped or fails,
    // it stays empty and so does the address.
    char text[INET6_ADDRSTRLEN] = {};
    switch (source.ifa_addr->sa_family) {
    case AF_INET:
        entry.family = InterfaceEntry::Family::IPv4;
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(source.ifa_addr)->sin_addr, text,
                  sizeof text);
        break;
    case AF_INET6:
        entry.family = InterfaceEntry::Family::IPv6;
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(source.ifa_addr)->sin6_addr,
                  text, sizeof text);
        break;
    // Other families, such as link-layer entries, stay Other with no address text.
    default:
        break;
    }
    entry.address = QString::fromLatin1(text);
    return entry;
}

} // namespace

InterfaceList& InterfaceList::shared() {
    return sharedOr<InterfaceList, SystemInterfaceList>();
}

// Failure gives nullopt, which is distinct from an empty list of entries.
std::optional<QList<InterfaceEntry>> SystemInterfaceList::entries() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    QList<InterfaceEntry> result;
    // Each ifaddrs node becomes one entry, so an interface with IPv4, IPv6 and link-layer
    // addresses appears three times under one name.
    for (const ifaddrs* it = list; it; it = it->ifa_next)
        result.append(entryOf(*it));
    // The entries hold their own QString copies, so the kernel list can be freed before returning.
    freeifaddrs(list);
    return result;
}

} // namespace platform
