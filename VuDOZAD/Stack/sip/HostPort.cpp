// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/HostPort.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/HostResolver.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>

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
    const DottedHost host(address);
    return HostPort{host.view().toByteArray(), ntohs(address.sin_port)};
}

DottedHost::DottedHost(const sockaddr_in& address) {
    const quint32 ip = ntohl(address.sin_addr.s_addr);
    char* at = text_;
    for (int shift = 24; shift >= 0; shift -= 8) {
        at = std::to_chars(at, text_ + sizeof text_, (ip >> shift) & 0xff).ptr;
        *at++ = shift ? '.' : '\0';
    }
    size_ = at - text_ - 1;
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
    QByteArray address;
    if (const int status = lookUpHostName(host, address); status != Status::Success)
        return status;
    out = HostPort{address, usedPort};
    return Status::Success;
}

} // namespace stack
