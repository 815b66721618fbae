// SPDX-License-Identifier: GPL-3.0-or-later
// The library's text tests, written as functions of the text they examine. Stateless; any
// thread.
#pragma once

#include <QString>

class StringVuDOZAD {
public:
    // Begins with a non-empty `prefix`, ignoring case.
    static bool startWith(const QString& text, const QString& prefix);
    // The upper-case text holds the upper-case, non-empty `part`.
    static bool contain(const QString& text, const QString& part);
    // One integer: blanks, an optional sign, digits, blanks.
    static bool isNumber(const QString& text);
    // Only ASCII letters and digits (an empty text counts).
    static bool isNormalChar(const QString& text);
    // The UTF-16 unit at `index` as a text; "" past the end.
    static QString substringAtIndex(const QString& text, qsizetype index);
    static QString trim(const QString& text);
    // Any grapheme cluster of the text is an emoji (pictographs, dingbats, keycaps).
    static bool containEmoji(const QString& text);
};
