// SPDX-License-Identifier: GPL-3.0-or-later
// The network library's log category and the texts its step log prints for values: nothing
// here ever prints a query value, a signature, an authorization header or a cookie. Any thread.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

Q_DECLARE_LOGGING_CATEGORY(lcNetLib) // dkvoip.net

namespace netlog {

// A readable dump of a result: dictionaries and lists nested, texts as they are, bytes by size.
QString describe(const QVariant& value);
// A request header's value, masked for Authorization, Proxy-Authorization and Cookie.
QString headerValue(const QString& field, const QString& value);
// An address with every query value replaced.
QString url(const QString& address);

} // namespace netlog
