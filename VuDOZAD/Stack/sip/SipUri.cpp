// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SipUri.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include <osipparser2/osip_parser.h>

namespace stack {

namespace {

// Parses text as a From-like header value (name-addr or addr-spec). Null on failure.
osip_from_t* parseFrom(const QByteArray& text) {
    initializeSipParser();
    osip_from_t* from = nullptr;
    osip_from_init(&from);
    if (text.contains('\0') || osip_from_parse(from, text.constData()) != OSIP_SUCCESS ||
        !from->url || !from->url->scheme || !from->url->host) {
        osip_from_free(from);
        return nullptr;
    }
    return from;
}

bool isSipScheme(const char* scheme) {
    const QByteArray lower = QByteArray(scheme).toLower();
    return lower == "sip" || lower == "sips";
}

} // namespace

int verifySipUrl(const QByteArray& text) {
    if (text.size() > kMaxUrlSize)
        return Status::UriTooLong;
    osip_from_t* from = parseFrom(text.trimmed());
    if (!from)
        return Status::InvalidUri;
    const bool sip = isSipScheme(from->url->scheme);
    osip_from_free(from);
    return sip ? Status::Success : Status::InvalidUri;
}

bool parseNameAddr(const QByteArray& text, NameAddr& out) {
    osip_from_t* from = parseFrom(text.trimmed());
    if (!from)
        return false;
    out = NameAddr{};
    out.displayName = QString::fromUtf8(unquote(from->displayname));
    out.scheme = QByteArray(from->url->scheme).toLower();
    out.user = QByteArray(from->url->username);
    out.host = QByteArray(from->url->host);
    out.port = quint16(from->url->port ? std::atoi(from->url->port) : 0);
    char* printed = nullptr;
    if (osip_uri_to_str(from->url, &printed) == OSIP_SUCCESS) {
        out.uri = QByteArray(printed);
        osip_free(printed);
    }
    osip_from_free(from);
    return true;
}

} // namespace stack
