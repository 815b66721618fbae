// SPDX-License-Identifier: GPL-3.0-or-later
// The digest authentication client (RFC 2617, MD5, qop absent or "auth") of one request
// owner, such as a registration client. It answers a 401/407 only for requests sent to one
// of the allowed destinations, and gives up on a rejected nonce or after three stale retries.
// It remembers the last challenges it answered, so a later request (a registration refresh)
// can carry its answers up front with the next nonce count (RFC 2617 3.2.2); a server that
// no longer takes the nonce challenges again. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/Credential.h"
#include "VuDOZAD/Stack/sip/HostPort.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace stack {

class SipMessage;

class AuthClient {
public:
    static constexpr int kMaxStaleRetries = 3;

    void setCredentials(const QList<Credential>& credentials);
    // Where credentials may go (IPv4:port); a challenge to a request sent elsewhere gets none.
    void setAllowedDestinations(const QList<HostPort>& allowed);
    // Test seam: the client nonce source (random by default).
    void setCnonceSource(std::function<QByteArray()> source) { cnonce_ = std::move(source); }

    // Builds in `out` the request to send after `challenge` (a 401 or 407) answered
    // `challenged`, sent to `destination`: the same request with its headers, the
    // Authorization or Proxy-Authorization lines, no Via (the endpoint adds one with a new
    // branch) and CSeq + 1. NoCredential, FailedCredential (our answer to this nonce was
    // rejected) or AuthStaleCount otherwise; then the challenge is the final answer.
    int answerChallenge(const SipMessage& challenged, const SipMessage& challenge,
                        const HostPort& destination, std::unique_ptr<SipMessage>& out);

    // Adds to `request`, about to go to `destination`, answers to the challenges last answered
    // (the same nonces, the next nonce count). False, and nothing added, when none are
    // remembered or the destination is not allowed.
    bool answerFromMemory(SipMessage& request, const HostPort& destination);
    // How many lines of `header` ("Authorization" or "Proxy-Authorization") answerFromMemory
    // would add now for `destination`, without answering (no nonce count is used).
    int answersFromMemory(const HostPort& destination, const QByteArray& header) const;

private:
    // A challenge as it was answered, kept for later requests.
    struct Challenge {
        bool proxy = false;
        QByteArray realm;
        QByteArray nonce;
        std::optional<QByteArray> opaque;
        bool useQop = false;
    };

    const Credential* credentialFor(const QByteArray& realm) const;
    // The Authorization value answering `challenge` for `request`; counts the nonce's use.
    QByteArray answerLine(const Credential& credential, const Challenge& challenge,
                          const SipMessage& request);

    QList<Credential> credentials_;
    QList<HostPort> allowed_;
    std::function<QByteArray()> cnonce_;
    QList<Challenge> answered_;
    // Whether answerFromMemory would answer for `destination`.
    bool canAnswerFromMemory(const HostPort& destination) const;
    bool lastFromMemory_ = false; // the last answers sent were answerFromMemory's
    int staleRetries_ = 0;
    QByteArray lastNonce_;
    quint32 nonceCount_ = 0;
};

} // namespace stack
