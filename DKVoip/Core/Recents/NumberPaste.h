// SPDX-License-Identifier: GPL-3.0-or-later
// What a paste onto the dial pad's title enters: the text cleaned of brackets, dashes and
// blanks, accepted only as one whole integer. The pasteboard itself is never written, so a
// refused paste leaves the user's clipboard as it was. Any thread; pure functions.
#pragma once

#include <QString>

class NumberPaste {
public:
    // The number to enter, or a null text when the paste is refused: any character outside
    // U+0000–U+07FF (Chinese, full-width forms, surrogate pairs), or a cleaned text that is not
    // a whole integer. A cleaned text of four or more characters beginning "+86" gets a blank
    // after "+86" and so is never accepted.
    static QString numberFrom(const QString& pasted);
    // An optional sign and decimal digits (any number), nothing else.
    static bool isPureInt(const QString& text);
};
