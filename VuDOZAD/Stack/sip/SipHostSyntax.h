// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 3261's syntax for the part of a SIP URI after the "@": hostport (hostname, IPv4address
// or IPv6reference, then an optional port) and uri-parameters. Pure functions that read the
// text in place (no copies); any thread.
#pragma once

#include <QByteArrayView>

namespace stack {

// host [ ":" port ] with a port from 1 to 65535; false for anything else ("h h", "h>",
// "\"h\"", "h?x", "-h", "[::1", "h:0", "h:65536").
bool isSipHostPort(QByteArrayView text);

// hostport *( ";" uri-parameter ), with nothing after: no headers, brackets, quotes, commas
// or blanks.
bool isSipHostPart(QByteArrayView text);

// One uri-parameter: pname [ "=" pvalue ] of RFC 3261's paramchar.
bool isSipUriParameter(QByteArrayView text);

} // namespace stack
