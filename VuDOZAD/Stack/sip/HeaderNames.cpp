// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/HeaderNames.h"

#include "VuDOZAD/Stack/sip/AsciiCase.h"

#include <algorithm>
#include <cstring>

namespace stack::headers {

namespace {

struct Compact {
    char letter;
    const char* name;
};

constexpr Compact kCompact[] = {
    {'a', "accept-contact"},
    {'b', "referred-by"},
    {'c', "content-type"},
    {'d', "request-disposition"},
    {'e', "content-encoding"},
    {'f', "from"},
    {'i', "call-id"},
    {'j', "reject-contact"},
    {'k', "supported"},
    {'l', "content-length"},
    {'m', "contact"},
    {'n', "identity-info"},
    {'o', "event"},
    {'r', "refer-to"},
    {'s', "subject"},
    {'t', "to"},
    {'u', "allow-events"},
    {'v', "via"},
    {'x', "session-expires"},
    {'y', "identity"},
};

// Names whose spelling title case does not give.
constexpr const char* kSpelled[] = {
    "Call-ID",     "CSeq",        "WWW-Authenticate", "MIME-Version",
    "QUser-Agent", "QBackground", "QRelease-Reason",  "RSeq",
    "RAck",        "SIP-ETag",    "SIP-If-Match",     "P-Asserted-Identity",
    "Min-SE",
};

QByteArray titleCase(const QByteArray& lower) {
    QByteArray out = lower;
    bool start = true;
    for (char& c : out) {
        if (start && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        start = c == '-';
    }
    return out;
}

} // namespace

QByteArray fullLowerName(const QByteArray& name) {
    const QByteArray lower = name.trimmed().toLower();
    if (lower.size() == 1) {
        for (const Compact& compact : kCompact) {
            if (compact.letter == lower[0])
                return compact.name;
        }
    }
    return lower;
}

QByteArray printName(const QByteArray& name) {
    const QByteArray lower = fullLowerName(name);
    for (const char* spelled : kSpelled) {
        if (lower == QByteArray(spelled).toLower())
            return spelled;
    }
    if (lower != name)
        return name.size() == 1 ? titleCase(lower) : name;
    return titleCase(lower);
}

std::string_view expandedName(QByteArrayView name) {
    std::string_view view(name.data(), size_t(name.size()));
    constexpr std::string_view blanks = " \t\n\v\f\r";
    view.remove_prefix(std::min(view.find_first_not_of(blanks), view.size()));
    view.remove_suffix(view.size() - std::min(view.find_last_not_of(blanks) + 1, view.size()));
    if (view.size() == 1) {
        for (const Compact& compact : kCompact) {
            if (compact.letter == lowerAscii(view[0]))
                return compact.name;
        }
    }
    return view;
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    return sameIgnoringCase(expandedName(a), expandedName(b));
}

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("-.!%*_+`'~").contains(c);
}

bool isTokenName(QByteArrayView name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenChar);
}

bool staysOnItsLine(QByteArrayView value) {
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

} // namespace stack::headers
