// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SipHostSyntax.h"

#include <QList>
#include <algorithm>
#include <arpa/inet.h>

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

// domainlabel / toplabel: alphanum ends, "-" only inside; a toplabel starts with a letter.
bool isLabel(const QByteArray& label, bool top) {
    if (label.isEmpty() || !isAlphanum(label.front()) || !isAlphanum(label.back()))
        return false;
    if (top && !isAlpha(label.front()))
        return false;
    for (const char c : label) {
        if (!isAlphanum(c) && c != '-')
            return false;
    }
    return true;
}

// *( domainlabel "." ) toplabel [ "." ]
bool isHostname(QByteArray text) {
    if (text.endsWith('.'))
        text.chop(1);
    const QList<QByteArray> labels = text.split('.');
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (!isLabel(labels[i], i == labels.size() - 1))
            return false;
    }
    return true;
}

// 1*3DIGIT "." 1*3DIGIT "." 1*3DIGIT "." 1*3DIGIT
bool isIPv4(const QByteArray& text) {
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDigit))
            return false;
    }
    return true;
}

// "[" IPv6address "]"
bool isIPv6Reference(const QByteArray& text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']')
        return false;
    const QByteArray inner = text.sliced(1, text.size() - 2);
    if (!std::all_of(inner.begin(), inner.end(),
                     [](char c) { return isHexDigit(c) || c == ':' || c == '.'; }))
        return false;
    in6_addr address{};
    return ::inet_pton(AF_INET6, inner.constData(), &address) == 1;
}

bool isHost(const QByteArray& text) {
    return isIPv6Reference(text) || isIPv4(text) || isHostname(text);
}

// paramchar = param-unreserved / unreserved / escaped
bool isParamText(const QByteArray& text) {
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
bool isSipUriParameter(const QByteArray& text) {
    const qsizetype equals = text.indexOf('=');
    const QByteArray name = equals < 0 ? text : text.first(equals);
    if (name.isEmpty() || !isParamText(name))
        return false;
    return equals < 0 || isParamText(text.sliced(equals + 1));
}

bool isSipHostPort(const QByteArray& text) {
    // The port's colon is the last one outside an IPv6 reference.
    const qsizetype close = text.lastIndexOf(']');
    const qsizetype colon = text.lastIndexOf(':');
    if (colon < 0 || colon < close)
        return isHost(text);
    const QByteArray port = text.sliced(colon + 1);
    return !port.isEmpty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), isDigit) &&
           isHost(text.first(colon));
}

bool isSipHostPart(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(';');
    if (!isSipHostPort(parts.front()))
        return false;
    return std::all_of(parts.begin() + 1, parts.end(), isSipUriParameter);
}

} // namespace stack
