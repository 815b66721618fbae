// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/Reachability.h"

#include "Platform/Foundation/Shared.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace platform {

Reachability& Reachability::shared() {
    return sharedOr<Reachability, InterfaceReachability>();
}

// The loopback test comes first, so a local host never triggers the interface scan.
bool InterfaceReachability::canConnectTo(const QString& host) {
    return isLoopbackHost(host) || hasOnlineInterface();
}

bool hasOnlineInterface() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        // All three conditions must hold. An up interface with no address does not count, and
        // loopback is excluded even though it is up.
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

bool isLoopbackHost(const QString& host) {
    // The comparison ignores case, so "LocalHost" matches, while "a.localhost" does not.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace platform
