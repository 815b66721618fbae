// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Text.h"

#include "Platform/Foundation/VariantKind.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace platform {

bool isEmpty(const QString& text) {
    return text.isEmpty();
}

QString trim(const QString& text) {
    return text.trimmed();
}

// Bool is tested apart from the integer kinds; a real number gets the shortest text that reads
// back the same, so 0.1 gives "0.1". Lists, maps and byte arrays give a null string.
QString textOfValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isIntegerValue(value))
        return value.toString();
    if (isRealValue(value))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return {};
}

// A missing key yields an invalid QVariant, which is not a dictionary, so any further step returns
// null. An empty path splits into one empty part, the key "".
QVariant objectByPath(const QVariant& root, const QString& path) {
    QVariant current = root;
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts) {
        if (current.typeId() == QMetaType::QVariantMap)
            current = current.toMap().value(part);
        else if (current.typeId() == QMetaType::QVariantHash)
            current = current.toHash().value(part);
        else
            return {};
    }
    return current;
}

namespace {

// Index of the first non-space character, or the text's length when it is all blanks.
qsizetype skipBlanks(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

} // namespace

// The leading "[blanks][sign]digits" of a text, saturating; 0 without digits.
qint64 leadingInteger(const QString& text) {
    qsizetype at = skipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
        negative = text.at(at++) == u'-';
    qint64 result = 0;
    const qint64 limit = std::numeric_limits<qint64>::max();
    for (; at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; ++at) {
        const int digit = text.at(at).unicode() - u'0';
        // Checked before multiplying: with result 922337203685477580, a digit 7 still fits and
        // gives the maximum, while 8 saturates.
        if (result > (limit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : limit;
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

// The leading "[blanks][sign]digits[.digits][e[sign]digits]" of a text; 0 without digits.
double leadingDouble(const QString& text) {
    // Finds how far the number reaches and then parses only that span with the C locale, so "." is
    // always the decimal point: "  3.5e2x" gives 350, ".5" gives 0.5, and "." alone gives 0.
    const qsizetype start = skipBlanks(text);
    qsizetype at = start;
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9')
            ++at;
        return at > from;
    };
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
        ++at;
    bool any = digits();
    if (at < text.size() && text.at(at) == u'.') {
        ++at;
        any = digits() || any;
    }
    if (!any)
        return 0;
    const qsizetype mantissaEnd = at;
    if (at < text.size() && (text.at(at) == u'e' || text.at(at) == u'E')) {
        ++at;
        if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
            ++at;
        // An exponent without digits is left out, so "2e" reads as 2.
        if (!digits())
            at = mantissaEnd;
    }
    return QLocale::c().toDouble(QStringView(text).mid(start, at - start));
}

int intValue(const QString& text) {
    return int(std::clamp<qint64>(leadingInteger(text), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace platform
