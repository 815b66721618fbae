// SPDX-License-Identifier: GPL-3.0-or-later
// Small text and dictionary helpers shared by the library and the application. Any thread.
#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// Null or of length 0.
bool isEmpty(const QString& text);
// Without leading and trailing white space and line breaks.
QString trim(const QString& text);
// A text as it is, a number or bool as decimal text ("1" for true); null for anything else.
QString textOfValue(const QVariant& value);

// Look-up along a "/"-separated path through nested dictionaries: split at every "/" (empty
// parts are keys too); null once a step before the last is not a dictionary; the last value
// may be of any kind.
QVariant objectByPath(const QVariant& root, const QString& path);

// The leading "[blanks][sign]digits" of a text, saturating at the 64-bit limits; 0 without
// digits.
qint64 leadingInteger(const QString& text);
// The same clamped to int: how the platform's intValue reads a text.
int intValue(const QString& text);
// The leading "[blanks][sign]digits[.digits][e[sign]digits]" of a text; 0 without digits.
double leadingDouble(const QString& text);

} // namespace platform
