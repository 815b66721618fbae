// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/HostResolver.h"

#include "Platform/Foundation/Shared.h"

#include <QUrl>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace platform {

HostResolver& HostResolver::shared() {
    return sharedOr<HostResolver, SystemHostResolver>();
}

QString SystemHostResolver::firstIPv4(const QString& host) {
    // International names go to the resolver in their ASCII form.
    const QByteArray name = QUrl::toAce(host);
    if (name.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address rather than one per socket type
    addrinfo* found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return {};
    QString address;
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
        address = QString::fromLatin1(text);
    freeaddrinfo(found);
    return address;
}

} // namespace platform
