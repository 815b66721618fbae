// SPDX-License-Identifier: GPL-3.0-or-later
// SIP URI checks and name-addr parsing ("Name" <sip:user@host:port>). Any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace stack {

constexpr int kMaxUrlSize = 256;

// Success for a SIP or SIPS URI, as addr-spec or name-addr; UriTooLong over 256 bytes,
// InvalidUri for other schemes and unparsable text.
int verifySipUrl(const QByteArray& text);

struct NameAddr {
    QString displayName; // empty when absent
    QByteArray scheme;   // "sip", "sips", ...
    QByteArray user;     // user part, may be empty
    QByteArray host;
    quint16 port = 0; // 0 when the URI names none
    QByteArray uri;   // the URI as printed
};

// Parses a remote party text (display name optional). False when it does not parse.
bool parseNameAddr(const QByteArray& text, NameAddr& out);

} // namespace stack
