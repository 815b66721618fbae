// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the stack's one SIP account, copied by UserAgent::addAccount(). Value type.
#pragma once

#include "VuDOZAD/Stack/sip/Credential.h"
#include "VuDOZAD/Stack/sip/HostPort.h"

#include <QByteArray>
#include <QList>

namespace stack {

struct AccountConfig {
    QByteArray id;     // the account's URI, "sip:user@host:port" (From and To)
    QByteArray regUri; // the registrar's URI; empty: the account does not register
    QList<Credential> credentials;
    // Where credentials may go (IPv4:port); a followed 301 target joins them.
    QList<HostPort> allowedDestinations;
    QList<QByteArray> proxy; // Route values for the account's requests

    int regTimeout = 300;            // requested expiry, seconds; 0 becomes 300
    int regDelayBeforeRefresh = 5;   // refresh this long before expiry; 0 becomes 5
    int regRetryInterval = 0;        // 0: no automatic re-registration after a failure
    bool registerOnAccAdd = true;    // addAccount() registers at once
    bool allowContactRewrite = true; // accepted; this stack never rewrites the Contact
    int kaInterval = 15;             // accepted; this stack sends no keep-alives
    bool mwiEnabled = false;         // no message-waiting subscription exists
    bool useRfc5626 = true;          // ";ob" in the Contact; over UDP nothing more
    int transportId = -1;            // any transport
    int redirectLimit = 5;           // consecutive 301s followed within one addAccount()
};

} // namespace stack
