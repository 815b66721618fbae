// SPDX-License-Identifier: GPL-3.0-or-later
// What a server's <stream:features/> offer means for a login: TLS, a SASL mechanism the XMPP
// library speaks that does not reveal the password (SCRAM), or nothing but PLAIN's kind. A pure
// function; any thread.
#pragma once

#include <QByteArray>

namespace XMPPFeatures {

enum class Offer {
    StartTLS,      // STARTTLS offered
    SafeMechanism, // no STARTTLS, but a SCRAM mechanism in the first <mechanisms/>
    PlainOnly,     // without TLS, nothing the library would use but PLAIN
};

// `features` is the serialised <stream:features/> element as the XMPP library prints it.
Offer classify(const QByteArray& features);

// Whether `element`, as the XMPP library printed it, is a SASL <auth/> of a SCRAM mechanism.
bool isScramAuth(const QByteArray& element);

} // namespace XMPPFeatures
