// SPDX-License-Identifier: GPL-3.0-or-later
// Input tests, the talk-time text and colours from hexadecimal text, shared by the screens.
// Stateless; any thread.
#pragma once

#include <QColor>
#include <QString>

class Util {
public:
    static bool isEmpty(const QString& text);
    // Not empty, begins with "1", exactly 11 characters (the characters are not checked).
    static bool isPhoneNumber(const QString& text);
    static bool isUNumber(const QString& text); // begins with "95013"
    // 6 to 20 ASCII letters and digits.
    static bool validatePassword(const QString& text);
    // "2小时3分钟4秒", "1分钟1秒", "59秒"; below 60 (negatives too) seconds only.
    static QString secondToString(qint32 seconds);
    // "#ffa200", "0XFFA200" or "ffa200" (blanks around allowed); red when unusable.
    static QColor colorWithHexString(const QString& text);
};
