// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/Util.h"

#include "Platform/Foundation/Text.h"

#include <QRegularExpression>

bool Util::isEmpty(const QString& text) {
    return platform::isEmpty(text);
}

// "12345678901" passes; "1234567890", ten characters, does not.
bool Util::isPhoneNumber(const QString& text) {
    return !isEmpty(text) && text.startsWith(u'1') && text.size() == 11;
}

bool Util::isUNumber(const QString& text) {
    return !isEmpty(text) && text.startsWith(u"95013");
}

// The possessive "{6,20}+" still needs 6 to 20 characters: "abc12" fails, "abc123" passes.
bool Util::validatePassword(const QString& text) {
    // The whole text must match: "$" alone would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("^[a-zA-Z0-9]{6,20}+$")));
    return pattern.match(text).hasMatch();
}

// Example: 7384 leaves a rest of 184, giving 2 hours, 3 minutes and 4 seconds.
QString Util::secondToString(qint32 seconds) {
    if (seconds >= 3600) {
        const qint32 rest = seconds % 3600;
        return QStringLiteral("%1小时%2分钟%3秒").arg(seconds / 3600).arg(rest / 60).arg(rest % 60);
    }
    if (seconds >= 60)
        return QStringLiteral("%1分钟%2秒").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1秒").arg(seconds);
}

QColor Util::colorWithHexString(const QString& text) {
    const QColor red(Qt::red);
    QString hex = platform::trim(text).toUpper();
    // Checked before any prefix is removed, so anything under 6 characters is red at once; the
    // length is checked again afterwards.
    if (hex.size() < 6)
        return red;
    // "#FFA200" loses its "#" and becomes "FFA200"; "0XFFA2" passes the first test but is 4 long
    // after the prefix, so it is red.
    if (hex.startsWith(u"0X"))
        hex.remove(0, 2);
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    if (hex.size() != 6)
        return red;
    const auto component = [&hex](qsizetype index) {
        bool ok = false;
        const uint value = hex.mid(index * 2, 2).toUInt(&ok, 16);
        return ok ? float(value / 255.0) : 0.0f; // a pair that is not hexadecimal reads 0
    };
    // "FFA200" gives 1.0, 162/255 and 0.0; the colour is always opaque.
    return QColor::fromRgbF(component(0), component(1), component(2), 1.0f);
}
