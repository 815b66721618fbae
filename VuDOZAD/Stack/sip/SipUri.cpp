// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SipUri.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/AsciiCase.h"
#include "VuDOZAD/Stack/sip/HeaderNames.h"
#include "VuDOZAD/Stack/sip/SipHostSyntax.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"
#include "VuDOZAD/Stack/sip/UriText.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <osipparser2/osip_parser.h>

namespace stack {

namespace {

// Parses text as a From-like header value (name-addr or addr-spec). Null on failure.
osip_from_t* parseFrom(const QByteArray& text) {
    // The NUL test comes first because libosip2 reads a C string, so anything after an embedded
    // NUL would go unchecked; a parse that yields no scheme or no host is rejected too, so callers
    // may read url->scheme and url->host without checks.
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
    return isNamed(scheme, "sip") || isNamed(scheme, "sips");
}

// display-name = *(token LWS) / quoted-string (libosip2 keeps the quotes).
bool isDisplayName(const char* text) {
    // A quoted name counts as soon as it starts and ends with a double quote; otherwise every
    // character must be a token character, space or tab, so an empty or blank name passes.
    const QByteArray name = QByteArray(text).trimmed();
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        return true;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return headers::isTokenChar(c) || c == ' ' || c == '\t'; });
}

// Without angle brackets, libosip2 reads ";name=value" after the URI as the header's own
// parameters; they belong to the URI and follow its syntax.
bool hasUriParameters(const osip_list_t& params) {
    // Each parameter is rebuilt as "name" or "name=value" and judged by URI parameter syntax; an
    // empty list passes.
    for (int i = 0; i < osip_list_size(&params); ++i) {
        const auto* param = static_cast<const osip_generic_param_t*>(osip_list_get(&params, i));
        QByteArray text(param->gname);
        if (param->gvalue)
            text += '=' + QByteArray(param->gvalue);
        if (!isSipUriParameter(text))
            return false;
    }
    return true;
}

} // namespace

int verifySipUrl(const QByteArray& text) {
    // The limit applies to the untrimmed text, so surrounding whitespace counts toward the 256
    // bytes.
    if (text.size() > kMaxUrlSize)
        return Status::UriTooLong;
    osip_from_t* from = parseFrom(text.trimmed());
    if (!from)
        return Status::InvalidUri;
    // The last clause applies only to a bare addr-spec (no display name, no leading '<'): in
    // "sip:alice@host;transport=udp", libosip2 files transport=udp as a header parameter, so it
    // must pass as a URI parameter.
    const bool sound =
        isSipScheme(from->url->scheme) && hasSoundHostPart(from->url) &&
        (!from->displayname || isDisplayName(from->displayname)) &&
        (from->displayname || text.trimmed().startsWith('<') || hasUriParameters(from->gen_params));
    osip_from_free(from);
    return sound ? Status::Success : Status::InvalidUri;
}

bool hasSoundHostPart(const osip_uri_t* uri) {
    // Null URIs and other schemes pass untouched; a SIP URI without a host or with any URI headers
    // fails before anything is built.
    if (!uri || !uri->scheme || !isSipScheme(uri->scheme))
        return true;
    if (!uri->host || osip_list_size(&uri->url_headers) > 0)
        return false;
    // Written back as RFC 3261 has it: an IPv6 address in brackets, then port and parameters.
    // Built in place: every received request's URI comes here.
    QVarLengthArray<char, 256> hostPart;
    const auto append = [&hostPart](const char* text) {
        if (text)
            hostPart.append(text, qsizetype(std::strlen(text)));
    };
    // A colon in an unbracketed host marks an IPv6 address: host "::1" with port "5060" is rebuilt
    // as "[::1]:5060", followed by ";name=value" for each parameter.
    const bool bracketed = std::strchr(uri->host, ':') && uri->host[0] != '[';
    if (bracketed)
        hostPart.append('[');
    append(uri->host);
    if (bracketed)
        hostPart.append(']');
    if (uri->port) {
        hostPart.append(':');
        append(uri->port);
    }
    for (int i = 0; i < osip_list_size(&uri->url_params); ++i) {
        const auto* param =
            static_cast<const osip_uri_param_t*>(osip_list_get(&uri->url_params, i));
        hostPart.append(';');
        append(param->gname);
        if (param->gvalue) {
            hostPart.append('=');
            append(param->gvalue);
        }
    }
    return isSipHostPart(QByteArrayView(hostPart.data(), hostPart.size()));
}

bool parseNameAddr(const QByteArray& text, NameAddr& out) {
    osip_from_t* from = parseFrom(text.trimmed());
    if (!from)
        return false;
    bool portFits = true;
    // toUInt fails on non-digits, and 0 or anything above 65535 is rejected, so "sip:a@h:70000"
    // returns false. `out` is reset only after these checks, so it is left untouched on failure.
    const uint port = from->url->port ? QByteArray(from->url->port).toUInt(&portFits) : 0;
    if (from->url->port && (!portFits || port == 0 || port > 65535)) {
        osip_from_free(from);
        return false;
    }
    out = NameAddr{};
    out.displayName = QString::fromUtf8(unquote(from->displayname));
    out.scheme = QByteArray(from->url->scheme).toLower();
    out.user = QByteArray(from->url->username);
    out.host = QByteArray(from->url->host);
    out.port = quint16(port);
    out.uri = printUri(from->url);
    osip_from_free(from);
    return true;
}

} // namespace stack
