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

// Whether `element`, as queued by the XMPP library, may be written to a stream that is neither
// encrypted nor authenticated: anything but a credential, and of SASL <auth/> only a SCRAM one.
bool mayLeaveUnencrypted(const QByteArray& element);

} // namespace XMPPFeatures
