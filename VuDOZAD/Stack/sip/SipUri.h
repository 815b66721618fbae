// SPDX-License-Identifier: GPL-3.0-or-later
// SIP URI checks and name-addr parsing ("Name" <sip:user@host:port>). Any thread.
#pragma once

#include <QByteArray>
#include <QString>

struct osip_uri;

namespace stack {

constexpr int kMaxUrlSize = 256;

// Success for a SIP or SIPS URI, as addr-spec or name-addr; UriTooLong over 256 bytes,
// InvalidUri for other schemes, unparsable text, a display name that is neither tokens nor a
// quoted string, and a URI that fails hasSoundHostPart.
int verifySipUrl(const QByteArray& text);

// For a SIP or SIPS URI: a host and an optional port as RFC 3261 writes them, URI parameters
// of its characters and no headers. Other schemes are not judged here (true).
bool hasSoundHostPart(const osip_uri* uri);

struct NameAddr {
    QString displayName; // empty when absent
    QByteArray scheme;   // "sip", "sips", ...
    QByteArray user;     // user part, may be empty
    QByteArray host;
    quint16 port = 0; // 0 when the URI names none
    QByteArray uri;   // the URI as printed
};

// Parses a remote party text (display name optional). False when it does not parse or its
// port is outside 1 to 65535.
bool parseNameAddr(const QByteArray& text, NameAddr& out);

} // namespace stack
