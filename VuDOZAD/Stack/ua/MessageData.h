// SPDX-License-Identifier: GPL-3.0-or-later
// Extra headers and a body that a caller puts on a request the user agent builds. Value type.
#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

namespace stack {

struct MessageData {
    QList<std::pair<QByteArray, QByteArray>> headers; // added in order
    QByteArray contentType;                           // with `body`; empty: no body
    QByteArray body;
};

} // namespace stack
