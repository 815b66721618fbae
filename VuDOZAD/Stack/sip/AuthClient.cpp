// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/AuthClient.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include <osipparser2/osip_parser.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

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

const Credential* AuthClient::credentialFor(const QByteArray& realm) const {
    for (const Credential& credential : credentials_) {
        if (credential.scheme.compare("Digest", Qt::CaseInsensitive) != 0)
            continue;
        if (credential.realm == "*" || credential.realm == realm)
            return &credential;
    }
    return nullptr;
}

int AuthClient::answerChallenge(const SipMessage& challenged, const SipMessage& challenge,
                                const HostPort& destination, std::unique_ptr<SipMessage>& out) {
    out.reset();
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

    const bool freshRequest = osip_list_size(ourAnswers) == 0;
    if (freshRequest)
        staleRetries_ = 0;
    QList<QByteArray> lines;
    for (int i = 0; i < osip_list_size(challenges); ++i) {
        auto* header = static_cast<osip_www_authenticate_t*>(osip_list_get(challenges, i));
        if (QByteArray(header->auth_type).compare("Digest", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray algorithm = unquote(header->algorithm);
        if (!algorithm.isEmpty() && algorithm.compare("MD5", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray realm = unquote(header->realm);
        const QByteArray nonce = unquote(header->nonce);
        const Credential* credential = credentialFor(realm);
        if (!credential)
            return Status::NoCredential;
        if (!freshRequest) {
            const bool stale = unquote(header->stale).compare("true", Qt::CaseInsensitive) == 0;
            if (answeredNonce(ourAnswers, realm) == nonce && !stale)
                return Status::FailedCredential;
            if (++staleRetries_ > kMaxStaleRetries)
                return Status::AuthStaleCount;
        }
        const QByteArray qopOptions = unquote(header->qop_options);
        const bool useQop = offersAuth(qopOptions);
        if (!qopOptions.isEmpty() && !useQop)
            return Status::NoCredential; // only auth-int offered
        nonceCount_ = nonce == lastNonce_ ? nonceCount_ + 1 : 1;
        lastNonce_ = nonce;

        const QByteArray uri = challenged.requestUri();
        const QByteArray ha1 = md5Hex(credential->username + ':' + realm + ':' + credential->data);
        const QByteArray ha2 = md5Hex(challenged.method() + ':' + uri);
        const QByteArray nc = QByteArray::number(nonceCount_).rightJustified(8, '0');
        const QByteArray cnonce = cnonce_ ? cnonce_() : randomCnonce();
        const QByteArray response =
            useQop ? md5Hex(ha1 + ':' + nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2)
                   : md5Hex(ha1 + ':' + nonce + ':' + ha2);
        QByteArray line = "Digest username=\"" + credential->username + "\", realm=\"" + realm +
                          "\", nonce=\"" + nonce + "\", uri=\"" + uri + "\", response=\"" +
                          response + "\", algorithm=MD5";
        if (useQop)
            line += ", cnonce=\"" + cnonce + "\", qop=auth, nc=" + nc;
        if (header->opaque)
            line += ", opaque=\"" + unquote(header->opaque) + '"';
        lines.append(line);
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
    return Status::Success;
}

} // namespace stack
