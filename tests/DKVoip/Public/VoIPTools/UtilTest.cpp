// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/Util.h"

#include <gtest/gtest.h>

namespace {

// Units are shown from the largest non-zero one down to seconds; for example 7384 is 2×3600 + 3×60
// + 4. A negative value shows as seconds only.
TEST(Util, SecondToString) {
    const struct {
        qint32 seconds;
        QString text;
    } cases[] = {
        {0, "0秒"},
        {59, "59秒"},
        {60, "1分钟0秒"},
        {61, "1分钟1秒"},
        {3599, "59分钟59秒"},
        {3600, "1小时0分钟0秒"},
        {7384, "2小时3分钟4秒"},
        {-5, "-5秒"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::secondToString(c.seconds), c.text) << c.seconds;
}

// The prefixes #, 0x and 0X and surrounding whitespace are stripped, even when 0X and # come
// together. Anything not six hex positions long gives red.
TEST(Util, ColorWithHexString) {
    const QColor orange = QColor::fromRgbF(1.0, 0xa2 / 255.0, 0.0, 1.0);
    const struct {
        QString text;
        QColor color;
    } cases[] = {
        {"#ffa200", orange},
        {"0Xffa200", orange},
        {"0xffa200", orange},
        {"  0xFFA200 \n", orange},
        {"ffa200", orange},
        {"0X#ffa200", orange},
        {"#fff", QColor(Qt::red)},
        {"1234567", QColor(Qt::red)},
        {"", QColor(Qt::red)},
        {"#GG0000", QColor::fromRgbF(0.0, 0.0, 0.0, 1.0)}, // a pair that is not hex reads 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::colorWithHexString(c.text), c.color) << c.text.toStdString();
}

TEST(Util, InputTests) {
    // Only null and empty strings count as empty; a single space does not.
    EXPECT_TRUE(Util::isEmpty(QString()));
    EXPECT_TRUE(Util::isEmpty(QStringLiteral("")));
    EXPECT_FALSE(Util::isEmpty(QStringLiteral(" ")));

    // Prefix and length only: letters pass, 12 digits do not.
    for (const QString yes : {"13800138000", "1abcdefghij"})
        EXPECT_TRUE(Util::isPhoneNumber(yes)) << yes.toStdString();
    for (const QString no : {"", "138001380001", "1380013800", "23800138000"})
        EXPECT_FALSE(Util::isPhoneNumber(no)) << no.toStdString();

    // A 13-character number passes; a short one and a null string do not.
    EXPECT_TRUE(Util::isUNumber(QStringLiteral("9501312345678")));
    EXPECT_FALSE(Util::isUNumber(QStringLiteral("9501")));
    EXPECT_FALSE(Util::isUNumber(QString()));

    // Passwords must be 6 to 20 ASCII letters or digits. Five or 21 characters, a space, a newline
    // or CJK characters all fail.
    for (const QString yes : {"abc123", "ABCDEFGHIJ0123456789"})
        EXPECT_TRUE(Util::validatePassword(yes)) << yes.toStdString();
    for (const QString no :
         {"abc12", "ABCDEFGHIJ01234567890", "abc 123", "abc123\n", "密码密码密码"})
        EXPECT_FALSE(Util::validatePassword(no)) << no.toStdString();
}

} // namespace
