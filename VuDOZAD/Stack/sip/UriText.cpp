// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/UriText.h"

#include <cstring>
#include <osipparser2/osip_port.h>

namespace stack {

namespace {

// True only when the parsed user part holds a literal "?"; a null URI or one with no user part
// gives false, so callers keep libosip2's printing.
bool hasBareQuestionMark(const osip_uri_t* uri) {
    return uri && uri->username && std::strchr(uri->username, '?');
}

// Copies libosip2's printing into a QByteArray and frees libosip2's buffer; a null URI, a failing
// print or a null result all give an empty array.
QByteArray osipPrinted(const osip_uri_t* uri) {
    char* text = nullptr;
    if (!uri || osip_uri_to_str(uri, &text) != OSIP_SUCCESS || !text)
        return {};
    QByteArray out(text);
    osip_free(text);
    return out;
}

// libosip2 escapes ":" and "@" in the user part, so it ends at the first of them.
QByteArray escapeUserQuestionMarks(QByteArray printed, const osip_uri_t* uri) {
    // The user part starts after the scheme and its colon: for "sip:a?b@host", start is 4, the
    // scan stops at "@" at 7, and "a?b" is put back as "a%3Fb".
    const qsizetype start = qsizetype(std::strlen(uri->scheme ? uri->scheme : "")) + 1;
    qsizetype end = start;
    while (end < printed.size() && printed[end] != '@' && printed[end] != ':')
        ++end;
    const QByteArray user = printed.mid(start, end - start);
    return printed.replace(start, end - start, QByteArray(user).replace("?", "%3F"));
}

} // namespace

QByteArray printUri(const osip_uri_t* uri) {
    const QByteArray printed = osipPrinted(uri);
    if (printed.isEmpty() || !hasBareQuestionMark(uri))
        return printed;
    return escapeUserQuestionMarks(printed, uri);
}

QByteArray withUriPrinted(const QByteArray& printed, const osip_uri_t* uri) {
    if (!hasBareQuestionMark(uri))
        return printed;
    const QByteArray bare = osipPrinted(uri);
    // The bare printing is found in the header and replaced in place; when it is empty or absent,
    // the header comes back unchanged.
    const qsizetype at = bare.isEmpty() ? -1 : printed.indexOf(bare);
    if (at < 0)
        return printed;
    return QByteArray(printed).replace(at, bare.size(), printUri(uri));
}

} // namespace stack
