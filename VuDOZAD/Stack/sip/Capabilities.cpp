// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Capabilities.h"

#include "VuDOZAD/Stack/sip/SipMessage.h"

namespace stack {

void Capabilities::add(Kind kind, const QList<QByteArray>& values) {
    for (const QByteArray& value : values) {
        if (!sets_[kind].contains(value))
            sets_[kind].append(value);
    }
}

void Capabilities::addHeaderTo(SipMessage& message, Kind kind) const {
    if (!sets_[kind].isEmpty())
        message.addHeader(headerName(kind), headerValue(kind));
}

void Capabilities::clear() {
    for (auto& set : sets_)
        set.clear();
}

const char* Capabilities::headerName(Kind kind) {
    switch (kind) {
    case Allow:
        return "Allow";
    case Accept:
        return "Accept";
    case Supported:
        return "Supported";
    }
    return "";
}

} // namespace stack
