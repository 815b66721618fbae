// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/VoIPUtil.h"

#include <gtest/gtest.h>

namespace {

// checkCallNumber rewrites its argument in place.
TEST(VoIPUtilText, CheckCallNumberNormalisesMobileNumbers) {
    const struct {
        QString in, out;
    } cases[] = {
        {"8613800138000", "013800138000"},    // 86 + mobile: 0 + mobile
        {"13800138000", "013800138000"},      // bare mobile gains a 0
        {"861380013800", "861380013800"},     // 12 characters: left alone
        {"+8613800138000", "+8613800138000"}, // a plus sign: left alone
        {"013800138000", "013800138000"},     // already 0-led
        {"8601012345678", "01012345678"},     // 86 + fixed line: only the 86 goes
        {"23800138000", "23800138000"},       // 11 characters not 1-led
        {"", ""},
    };
    for (const auto& c : cases) {
        QString number = c.in;
        VoIPUtil::checkCallNumber(number);
        EXPECT_EQ(number, c.out) << c.in.toStdString();
    }
}

// Whitespace alone is not empty, and trimString strips tabs, CR and LF at both ends.
TEST(VoIPUtilText, EmptinessAndTrimming) {
    EXPECT_TRUE(VoIPUtil::isEmpty(QString()));
    EXPECT_TRUE(VoIPUtil::isEmpty(QStringLiteral("")));
    EXPECT_FALSE(VoIPUtil::isEmpty(QStringLiteral(" ")));
    EXPECT_EQ(VoIPUtil::trimString(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
}

// Returns the text before the first separator. With no match or an empty separator, the whole text
// comes back.
TEST(VoIPUtilText, SubstringFromStart) {
    const struct {
        QString text, separator, out;
    } cases[] = {
        {"user@host", "@", "user"}, {"a:b:c", ":", "a"}, {"plain", "@", "plain"},
        {"plain", "", "plain"},     {"", "@", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoIPUtil::substringFromStart(c.text, c.separator), c.out) << c.text.toStdString();
    // A null input still yields empty, non-null text.
    const QString fromNull = VoIPUtil::substringFromStart(QString(), QStringLiteral("@"));
    EXPECT_TRUE(fromNull.isEmpty() && !fromNull.isNull());
}

TEST(VoIPUtilText, CorrectPhone) {
    // A valid 11-digit number led by 1 gives a null message.
    EXPECT_TRUE(VoIPUtil::correctPhone(QStringLiteral("13800138000")).isNull());
    // A null input gets its own message, distinct from the one for empty, wrong-length or
    // non-1-led input.
    EXPECT_EQ(VoIPUtil::correctPhone(QString()), QStringLiteral("手机号码不能为空!"));
    for (const QString bad : {"", "1380013800", "138001380000", "23800138000"})
        EXPECT_EQ(VoIPUtil::correctPhone(bad), QStringLiteral("请输入11位手机号码!"))
            << bad.toStdString();
}

TEST(VoIPUtilText, IsNum) {
    // Empty text counts as a number. Signs, spaces, dots and letters are rejected.
    for (const QString yes : {"", "0", "0123456789"})
        EXPECT_TRUE(VoIPUtil::isNum(yes)) << yes.toStdString();
    for (const QString no : {" 1", "1a2", "-1", "1.5", "abc"})
        EXPECT_FALSE(VoIPUtil::isNum(no)) << no.toStdString();
}

} // namespace
