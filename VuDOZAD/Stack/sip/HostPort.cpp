// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/HostPort.h"

#include "VuDOZAD/Stack/base/Status.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace stack {

QByteArray HostPort::toString() const {
    return host + ':' + QByteArray::number(port);
}

bool HostPort::toSockAddr(sockaddr_in& out) const {
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return inet_pton(AF_INET, host.constData(), &out.sin_addr) == 1;
}

HostPort HostPort::fromSockAddr(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return HostPort{QByteArray(text), ntohs(address.sin_port)};
}

int resolveHostPort(const QByteArray& host, quint16 port, HostPort& out) {
    if (host.isEmpty())
        return Status::InvalidArgument;
    const quint16 usedPort = port ? port : kDefaultSipPort;
    in_addr numeric{};
    if (inet_pton(AF_INET, host.constData(), &numeric) == 1) {
        out = HostPort{host, usedPort};
        return Status::Success;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return Status::NotFound;
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(usedPort);
    out = HostPort::fromSockAddr(address);
    return Status::Success;
}

} // namespace stack
