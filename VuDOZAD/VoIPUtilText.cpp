// SPDX-License-Identifier: GPL-3.0-or-later
// Text tests and the dialled-number rule.
#include "VuDOZAD/VoIPUtil.h"

#include "Platform/Foundation/Text.h"

bool VoIPUtil::isEmpty(const QString& text) {
    return platform::isEmpty(text);
}

QString VoIPUtil::trimString(const QString& text) {
    return platform::trim(text);
}

// The number is changed in place. For example, "8613812345678" (13 characters) loses "86" to
// become "13812345678", and that 11-character number starting with "1" then gets "0" in front:
// "013812345678".
void VoIPUtil::checkCallNumber(QString& number) {
    if (number.startsWith(u"86") && number.size() == 13)
        number.remove(0, 2);
    if (!number.startsWith(u'0') && number.startsWith(u'1') && number.size() == 11)
        number.prepend(u'0');
}

QString VoIPUtil::substringFromStart(const QString& text, const QString& separator) {
    if (isEmpty(text))
        return QStringLiteral("");
    // An empty separator is never found, as with the platform's text search.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

// Returns the message to show, or a null string when the number passes. Only a null input gets the
// "empty" message; an empty string gets the length message.
QString VoIPUtil::correctPhone(const QString& phone) {
    if (phone.isNull())
        return QStringLiteral("手机号码不能为空!");
    if (phone.size() == 11 && phone.startsWith(u'1'))
        return {};
    return QStringLiteral("请输入11位手机号码!");
}

// An empty text counts as a number.
bool VoIPUtil::isNum(const QString& text) {
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}
