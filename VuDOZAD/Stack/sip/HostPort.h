// SPDX-License-Identifier: GPL-3.0-or-later
// An IPv4 address (dotted text) and a UDP port, with the conversions to socket addresses and
// the system resolver used for host names in URIs. Value type, any thread.
#pragma once

#include <QByteArray>
#include <netinet/in.h>

namespace stack {

constexpr quint16 kDefaultSipPort = 5060;

struct HostPort {
    QByteArray host; // dotted IPv4
    quint16 port = 0;

    bool isValid() const { return !host.isEmpty(); }
    bool operator==(const HostPort& other) const = default;
    QByteArray toString() const; // "host:port"

    // False when `host` is not a dotted IPv4 address.
    bool toSockAddr(sockaddr_in& out) const;
    static HostPort fromSockAddr(const sockaddr_in& address);
};

// A host name or dotted address through the system resolver (first IPv4, no SRV or NAPTR);
// port 0 becomes 5060. Blocks while the resolver runs. NotFound when nothing resolves.
int resolveHostPort(const QByteArray& host, quint16 port, HostPort& out);

} // namespace stack
