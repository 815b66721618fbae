// SPDX-License-Identifier: GPL-3.0-or-later
// The digest authentication client (RFC 2617, MD5, qop absent or "auth") of one request
// owner, such as a registration client. It answers a 401/407 only for requests sent to one
// of the allowed destinations, never caches headers between requests, and gives up on a
// rejected nonce or after three stale retries. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/Credential.h"
#include "VuDOZAD/Stack/sip/HostPort.h"

#include <QList>
#include <functional>
#include <memory>

namespace stack {

class SipMessage;

class AuthClient {
public:
    static constexpr int kMaxStaleRetries = 3;

    void setCredentials(const QList<Credential>& credentials) { credentials_ = credentials; }
    // Where credentials may go (IPv4:port); a challenge to a request sent elsewhere gets none.
    void setAllowedDestinations(const QList<HostPort>& allowed) { allowed_ = allowed; }
    // Test seam: the client nonce source (random by default).
    void setCnonceSource(std::function<QByteArray()> source) { cnonce_ = std::move(source); }

    // Builds in `out` the request to send after `challenge` (a 401 or 407) answered
    // `challenged`, sent to `destination`: the same request with its headers, the
    // Authorization or Proxy-Authorization lines, no Via (the endpoint adds one with a new
    // branch) and CSeq + 1. NoCredential, FailedCredential (our answer to this nonce was
    // rejected) or AuthStaleCount otherwise; then the challenge is the final answer.
    int answerChallenge(const SipMessage& challenged, const SipMessage& challenge,
                        const HostPort& destination, std::unique_ptr<SipMessage>& out);

private:
    const Credential* credentialFor(const QByteArray& realm) const;

    QList<Credential> credentials_;
    QList<HostPort> allowed_;
    std::function<QByteArray()> cnonce_;
    int staleRetries_ = 0;
    QByteArray lastNonce_;
    quint32 nonceCount_ = 0;
};

} // namespace stack
