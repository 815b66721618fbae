// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SipHostSyntax.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <string_view>

namespace stack {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlphanum(char c) {
    return isAlpha(c) || isDigit(c);
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where `c` first occurs in `text` from `from` on, or last occurs; -1 when it does not. Plain
// byte searches, without Qt's general substring search.
qsizetype indexOf(QByteArrayView text, char c, qsizetype from = 0) {
    const size_t at = std::string_view(text.data(), size_t(text.size())).find(c, size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

qsizetype lastIndexOf(QByteArrayView text, char c) {
    const size_t at = std::string_view(text.data(), size_t(text.size())).rfind(c);
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

// Calls `check` on every piece of `text` between `separator`s (empty pieces included, as
// QByteArray::split gives them) until one fails; `index` counts the pieces from 0.
template <typename Check> bool allPieces(QByteArrayView text, char separator, Check check) {
    for (qsizetype start = 0, index = 0;; ++index) {
        const qsizetype end = indexOf(text, separator, start);
        const QByteArrayView piece = text.sliced(start, (end < 0 ? text.size() : end) - start);
        const bool last = end < 0;
        if (!check(piece, index, last))
            return false;
        if (last)
            return true;
        start = end + 1;
    }
}

// domainlabel / toplabel: alphanum ends, "-" only inside; a toplabel starts with a letter.
bool isLabel(QByteArrayView label, bool top) {
    if (label.isEmpty() || !isAlphanum(label.front()) || !isAlphanum(label.back()))
        return false;
    if (top && !isAlpha(label.front()))
        return false;
    return std::all_of(label.begin(), label.end(),
                       [](char c) { return isAlphanum(c) || c == '-'; });
}

// *( domainlabel "." ) toplabel [ "." ]
bool isHostname(QByteArrayView text) {
    if (text.endsWith('.'))
        text.chop(1);
    return allPieces(
        text, '.', [](QByteArrayView label, qsizetype, bool last) { return isLabel(label, last); });
}

// 1*3DIGIT "." 1*3DIGIT "." 1*3DIGIT "." 1*3DIGIT
bool isIPv4(QByteArrayView text) {
    if (std::count(text.begin(), text.end(), '.') != 3)
        return false;
    return allPieces(text, '.', [](QByteArrayView part, qsizetype, bool) {
        return !part.isEmpty() && part.size() <= 3 &&
               std::all_of(part.begin(), part.end(), isDigit);
    });
}

// "[" IPv6address "]"
bool isIPv6Reference(QByteArrayView text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']')
        return false;
    const QByteArrayView inner = text.sliced(1, text.size() - 2);
    if (!std::all_of(inner.begin(), inner.end(),
                     [](char c) { return isHexDigit(c) || c == ':' || c == '.'; }))
        return false;
    // No IPv6 text the resolver reads is longer than its buffer size less the NUL.
    char terminated[INET6_ADDRSTRLEN];
    if (inner.size() >= qsizetype(sizeof terminated))
        return false;
    std::memcpy(terminated, inner.data(), size_t(inner.size()));
    terminated[inner.size()] = '\0';
    in6_addr address{};
    return ::inet_pton(AF_INET6, terminated, &address) == 1;
}

bool isHost(QByteArrayView text) {
    return isIPv6Reference(text) || isIPv4(text) || isHostname(text);
}

// paramchar = param-unreserved / unreserved / escaped
bool isParamText(QByteArrayView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!isAlphanum(c) && !QByteArrayView("[]/:&+$-_.!~*'()").contains(c))
            return false;
    }
    return true;
}

} // namespace

// pname [ "=" pvalue ], both of paramchar, the name not empty
bool isSipUriParameter(QByteArrayView text) {
    const qsizetype equals = indexOf(text, '=');
    const QByteArrayView name = equals < 0 ? text : text.first(equals);
    if (name.isEmpty() || !isParamText(name))
        return false;
    return equals < 0 || isParamText(text.sliced(equals + 1));
}

bool isSipHostPort(QByteArrayView text) {
    // The port's colon is the last one outside an IPv6 reference.
    const qsizetype close = lastIndexOf(text, ']');
    const qsizetype colon = lastIndexOf(text, ':');
    if (colon < 0 || colon < close)
        return isHost(text);
    const QByteArrayView port = text.sliced(colon + 1);
    if (port.isEmpty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit))
        return false;
    // A port that fits no UDP port would be sent elsewhere than the request line says.
    int number = 0;
    for (const char digit : port)
        number = number * 10 + (digit - '0');
    return number >= 1 && number <= 65535 && isHost(text.first(colon));
}

bool isSipHostPart(QByteArrayView text) {
    return allPieces(text, ';', [](QByteArrayView part, qsizetype index, bool) {
        return index == 0 ? isSipHostPort(part) : isSipUriParameter(part);
    });
}

} // namespace stack
