// SPDX-License-Identifier: GPL-3.0-or-later
// What a server's <stream:features/> offer means for a login: TLS, a SASL mechanism that does
// not reveal the password, or only PLAIN. A pure function; any thread.
#pragma once

#include <QByteArray>

namespace XMPPFeatures {

enum class Offer {
    StartTLS,      // STARTTLS offered
    SafeMechanism, // no STARTTLS, but a SASL mechanism other than PLAIN
    PlainOnly,     // only PLAIN (or nothing usable) without TLS
};

// `features` is the serialised <stream:features/> element as the XMPP library prints it.
Offer classify(const QByteArray& features);

} // namespace XMPPFeatures
