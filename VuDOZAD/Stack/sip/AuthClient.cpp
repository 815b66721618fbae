// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/AuthClient.h"

#include <algorithm>

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include <osipparser2/osip_parser.h>

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <utility>

namespace stack {

namespace {

QByteArray md5Hex(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QByteArray randomCnonce() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// True when the comma-separated qop options offer "auth".
bool offersAuth(const QByteArray& options) {
    for (const QByteArray& option : options.split(',')) {
        if (option.trimmed().toLower() == "auth")
            return true;
    }
    return false;
}

// The nonce of our earlier answer to `realm` in `request`, or empty.
QByteArray answeredNonce(osip_list_t* answers, const QByteArray& realm) {
    for (int i = 0; i < osip_list_size(answers); ++i) {
        auto* answer = static_cast<osip_authorization_t*>(osip_list_get(answers, i));
        if (unquote(answer->realm) == realm)
            return unquote(answer->nonce);
    }
    return {};
}

} // namespace

void AuthClient::setCredentials(const QList<Credential>& credentials) {
    credentials_ = credentials;
    answered_.clear();
}

void AuthClient::setAllowedDestinations(const QList<HostPort>& allowed) {
    allowed_ = allowed;
    answered_.clear();
}

const Credential* AuthClient::credentialFor(const QByteArray& realm) const {
    for (const Credential& credential : credentials_) {
        if (credential.scheme.compare("Digest", Qt::CaseInsensitive) != 0)
            continue;
        if (credential.realm == "*" || credential.realm == realm)
            return &credential;
    }
    return nullptr;
}

QByteArray AuthClient::answerLine(const Credential& credential, const Challenge& challenge,
                                  const SipMessage& request) {
    nonceCount_ = challenge.nonce == lastNonce_ ? nonceCount_ + 1 : 1;
    lastNonce_ = challenge.nonce;
    const QByteArray uri = request.requestUri();
    const QByteArray ha1 =
        md5Hex(credential.username + ':' + challenge.realm + ':' + credential.data);
    const QByteArray ha2 = md5Hex(request.method() + ':' + uri);
    const QByteArray nc = QByteArray::number(nonceCount_).rightJustified(8, '0');
    const QByteArray cnonce = cnonce_ ? cnonce_() : randomCnonce();
    const QByteArray response =
        challenge.useQop
            ? md5Hex(ha1 + ':' + challenge.nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2)
            : md5Hex(ha1 + ':' + challenge.nonce + ':' + ha2);
    QByteArray line = "Digest username=\"" + credential.username + "\", realm=\"" +
                      challenge.realm + "\", nonce=\"" + challenge.nonce + "\", uri=\"" + uri +
                      "\", response=\"" + response + "\", algorithm=MD5";
    if (challenge.useQop)
        line += ", cnonce=\"" + cnonce + "\", qop=auth, nc=" + nc;
    if (challenge.opaque)
        line += ", opaque=\"" + *challenge.opaque + '"';
    return line;
}

int AuthClient::answerChallenge(const SipMessage& challenged, const SipMessage& challenge,
                                const HostPort& destination, std::unique_ptr<SipMessage>& out) {
    out.reset();
    // Answers sent up front are a new request's first try: a challenge to them starts afresh.
    const bool fromMemory = std::exchange(lastFromMemory_, false);
    const QList<Challenge> remembered = std::exchange(answered_, {});
    const int code = challenge.statusCode();
    if (code != 401 && code != 407)
        return Status::InvalidArgument;
    if (!allowed_.contains(destination))
        return Status::NoCredential;
    const bool proxy = code == 407;
    osip_message_t* in = challenge.osip();
    osip_list_t* challenges = proxy ? &in->proxy_authenticates : &in->www_authenticates;
    osip_list_t* ourAnswers =
        proxy ? &challenged.osip()->proxy_authorizations : &challenged.osip()->authorizations;
    if (osip_list_size(challenges) == 0)
        return Status::NoCredential;

    const bool freshRequest = osip_list_size(ourAnswers) == 0 || fromMemory;
    if (freshRequest)
        staleRetries_ = 0;
    QList<QByteArray> lines;
    QList<Challenge> answering;
    for (int i = 0; i < osip_list_size(challenges); ++i) {
        auto* header = static_cast<osip_www_authenticate_t*>(osip_list_get(challenges, i));
        if (QByteArray(header->auth_type).compare("Digest", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray algorithm = unquote(header->algorithm);
        if (!algorithm.isEmpty() && algorithm.compare("MD5", Qt::CaseInsensitive) != 0)
            continue;
        Challenge answered{proxy, unquote(header->realm), unquote(header->nonce),
                           header->opaque ? std::optional(unquote(header->opaque)) : std::nullopt,
                           false};
        const Credential* credential = credentialFor(answered.realm);
        if (!credential)
            return Status::NoCredential;
        if (!freshRequest) {
            const bool stale = unquote(header->stale).compare("true", Qt::CaseInsensitive) == 0;
            if (answeredNonce(ourAnswers, answered.realm) == answered.nonce && !stale)
                return Status::FailedCredential;
            if (++staleRetries_ > kMaxStaleRetries)
                return Status::AuthStaleCount;
        }
        const QByteArray qopOptions = unquote(header->qop_options);
        answered.useQop = offersAuth(qopOptions);
        if (!qopOptions.isEmpty() && !answered.useQop)
            return Status::NoCredential; // only auth-int offered
        lines.append(answerLine(*credential, answered, challenged));
        answering.append(answered);
    }
    if (lines.isEmpty())
        return Status::NoCredential;

    auto retry = challenged.clone();
    if (!retry)
        return Status::NoMemory;
    const QByteArray headerName = proxy ? "Proxy-Authorization" : "Authorization";
    retry->removeHeaders(headerName);
    retry->removeHeaders("Via");
    for (const QByteArray& line : lines) {
        if (retry->addHeader(headerName, line) != Status::Success)
            return Status::InvalidMessage;
    }
    retry->setCSeq(challenged.cseq() + 1, challenged.cseqMethod());
    out = std::move(retry);
    // Kept for later requests; the other kind's remembered challenges stay as they were.
    for (const Challenge& kept : remembered) {
        if (kept.proxy != proxy)
            answering.append(kept);
    }
    answered_ = answering;
    return Status::Success;
}

bool AuthClient::canAnswerFromMemory(const HostPort& destination) const {
    if (answered_.isEmpty() || !allowed_.contains(destination))
        return false;
    for (const Challenge& challenge : answered_) {
        if (!credentialFor(challenge.realm))
            return false;
    }
    return true;
}

int AuthClient::answersFromMemory(const HostPort& destination, const QByteArray& header) const {
    if (!canAnswerFromMemory(destination))
        return 0;
    const bool proxy = header == "Proxy-Authorization";
    return int(std::count_if(answered_.begin(), answered_.end(),
                             [&](const Challenge& challenge) { return challenge.proxy == proxy; }));
}

bool AuthClient::answerFromMemory(SipMessage& request, const HostPort& destination) {
    if (!canAnswerFromMemory(destination))
        return false;
    for (const Challenge& challenge : answered_) {
        const QByteArray line = answerLine(*credentialFor(challenge.realm), challenge, request);
        request.addHeader(challenge.proxy ? "Proxy-Authorization" : "Authorization", line);
    }
    lastFromMemory_ = true;
    return true;
}

} // namespace stack
