// SPDX-License-Identifier: GPL-3.0-or-later
// SIP header names: compact forms and the RFC 3261 spelling the message printer writes
// (libosip2 lower-cases the names it does not know and prints some its own way). Any thread.
#pragma once

#include <QByteArray>
#include <string_view>

namespace stack::headers {

// The full lower-case name for a compact form ("k" -> "supported"), else `name` lower-cased.
QByteArray fullLowerName(const QByteArray& name);
// The name as it is printed: RFC spelling for known headers ("Max-Forwards", "Call-ID",
// "QUser-Agent"), a name spelled with capitals kept as it is, a lower-case unknown name in
// title case ("x-foo" -> "X-Foo").
QByteArray printName(const QByteArray& name);
// `name` without surrounding blanks in its own letter case, a compact form written out in full
// ("k" -> "supported"): for comparing with sameIgnoringCase without a copy. Valid while
// `name` is.
std::string_view expandedName(QByteArrayView name);
// True when the names denote the same header (case-insensitive, compact forms included).
bool sameName(QByteArrayView a, QByteArrayView b);
// RFC 3261 token characters, and a header name made of them alone.
bool isTokenChar(char c);
bool isTokenName(QByteArrayView name);
// A header value that stays on its line: no CR, LF or NUL.
bool staysOnItsLine(QByteArrayView value);

} // namespace stack::headers
