// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/StringVuDOZAD.h"

#include "Platform/Foundation/Text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

bool isEmojiCluster(QStringView cluster) {
    // Needs a non-empty cluster; containEmoji only passes clusters with end greater than start.
    const char16_t first = cluster[0].unicode();
    if (QChar::isHighSurrogate(first)) {
        // A high surrogate without its low half is not an emoji.
        if (cluster.size() < 2 || !cluster[1].isLowSurrogate())
            return false;
        const char32_t code = QChar::surrogateToUcs4(first, cluster[1].unicode());
        // Example: U+1F600 arrives as D83D DE00, combines to 0x1F600 and falls inside
        // 0x1D000..0x1F77F, so the result is true.
        return code >= 0x1D000 && code <= 0x1F77F;
    }
    // A cluster of several BMP units counts only when its second unit is the combining keycap: "1"
    // followed by U+20E3 is true, while any other pair is false even when its first unit lies in
    // the ranges below.
    if (cluster.size() > 1)
        return cluster[1].unicode() == 0x20E3; // a keycap
    // A single BMP unit counts when it lies in one of these ranges or equals one of the listed
    // values.
    return (first >= 0x2100 && first <= 0x27FF) || (first >= 0x2B05 && first <= 0x2B07) ||
           (first >= 0x2934 && first <= 0x2935) || (first >= 0x3297 && first <= 0x3299) ||
           first == 0x00A9 || first == 0x00AE || first == 0x2B1B || first == 0x2B1C ||
           first == 0x2B50 || first == 0x2B55 || first == 0x3030 || first == 0x303D;
}

} // namespace

bool StringVuDOZAD::startWith(const QString& text, const QString& prefix) {
    // An empty prefix is false, and so is a prefix longer than the text.
    if (prefix.isEmpty() || text.size() < prefix.size())
        return false;
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool StringVuDOZAD::contain(const QString& text, const QString& part) {
    // The platform's search never finds an empty text.
    if (part.isEmpty())
        return false;
    // Both sides are upper-cased before the search, so the match ignores case.
    return text.toUpper().contains(part.toUpper());
}

bool StringVuDOZAD::isNumber(const QString& text) {
    // The \A and \z anchors make the whole text match: " -42 " passes, while "4 2", "+" and ""
    // fail.
    static const QRegularExpression number(QStringLiteral("\\A\\s*[+-]?[0-9]+\\s*\\z"));
    return number.match(text).hasMatch();
}

bool StringVuDOZAD::isNormalChar(const QString& text) {
    // The check runs per UTF-16 unit, so an empty text passes and any non-ASCII unit fails.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ascii =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!ascii)
            return false;
    }
    return true;
}

QString StringVuDOZAD::substringAtIndex(const QString& text, qsizetype index) {
    // A negative index or one past the end gives an empty text; otherwise the result is one UTF-16
    // unit, which may be half of a surrogate pair.
    if (index < 0 || index >= text.size())
        return QStringLiteral("");
    return text.mid(index, 1);
}

QString StringVuDOZAD::trim(const QString& text) {
    return platform::trim(text);
}

bool StringVuDOZAD::containEmoji(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Walks the grapheme boundaries from 0; each toNextBoundary gives the end of the next cluster.
    while (start < text.size()) {
        const qsizetype end = finder.toNextBoundary();
        // A boundary that does not move forward ends the walk, including the -1 that comes once no
        // boundary is left.
        if (end <= start)
            break;
        if (isEmojiCluster(QStringView(text).mid(start, end - start)))
            return true;
        start = end;
    }
    return false;
}
