// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/StringVuDOZAD.h"
#include "VuDOZAD/DictionaryVuDOZAD.h"

#include <gtest/gtest.h>

namespace {

TEST(StringVuDOZAD, StartWithAndContainIgnoreCase) {
    // Matching ignores case, so "Sip:" starts with "SIP:". A prefix longer than the text fails.
    EXPECT_TRUE(StringVuDOZAD::startWith(QStringLiteral("Sip:alice"), QStringLiteral("SIP:")));
    EXPECT_FALSE(StringVuDOZAD::startWith(QStringLiteral("sip"), QStringLiteral("sip:")));
    // Both a null and an empty prefix count as no match.
    EXPECT_FALSE(StringVuDOZAD::startWith(QStringLiteral("sip"), QString()));
    EXPECT_FALSE(StringVuDOZAD::startWith(QStringLiteral("sip"), QStringLiteral("")));

    // Matching ignores case and may span a space: "o w" is found in "Hello World". An empty needle
    // is never found.
    EXPECT_TRUE(StringVuDOZAD::contain(QStringLiteral("Hello World"), QStringLiteral("o w")));
    EXPECT_FALSE(StringVuDOZAD::contain(QStringLiteral("Hello"), QStringLiteral("x")));
    EXPECT_FALSE(StringVuDOZAD::contain(QStringLiteral("Hello"), QString()));
    EXPECT_FALSE(StringVuDOZAD::contain(QStringLiteral("Hello"), QStringLiteral("")));
}

TEST(StringVuDOZAD, IsNumberAndIsNormalChar) {
    // Accepted: an optional single sign and surrounding whitespace, including newlines and tabs.
    // Rejected: empty or blank text, inner spaces, decimals, doubled signs and a lone sign.
    for (const QString yes : {"0", "123", "-5", "+7", " 42 ", "\n12\t"})
        EXPECT_TRUE(StringVuDOZAD::isNumber(yes)) << yes.toStdString();
    for (const QString no : {"", " ", "12a", "1 2", "1.5", "--1", "+"})
        EXPECT_FALSE(StringVuDOZAD::isNumber(no)) << no.toStdString();

    // Only ASCII letters and digits pass. Empty text passes, while spaces, underscores and
    // non-ASCII letters fail.
    for (const QString yes : {"", "abcXYZ019"})
        EXPECT_TRUE(StringVuDOZAD::isNormalChar(yes)) << yes.toStdString();
    for (const QString no : {"a b", "a_b", "é", "中"})
        EXPECT_FALSE(StringVuDOZAD::isNormalChar(no)) << no.toStdString();
}

TEST(StringVuDOZAD, SubstringAtIndexCountsUtf16Units) {
    // Holds four UTF-16 units: 'a', one unit for 中, and two surrogates for the emoji.
    const QString text = QStringLiteral("a中😀");
    EXPECT_EQ(StringVuDOZAD::substringAtIndex(text, 0), QStringLiteral("a"));
    EXPECT_EQ(StringVuDOZAD::substringAtIndex(text, 1), QStringLiteral("中"));
    // Index 2 yields the high surrogate alone, because indexing never joins a pair.
    EXPECT_EQ(StringVuDOZAD::substringAtIndex(text, 2), QString(QChar(0xD83D)));
    // An index equal to the length (4), a negative index or a null string all give empty text.
    EXPECT_EQ(StringVuDOZAD::substringAtIndex(text, 4), QStringLiteral(""));
    EXPECT_EQ(StringVuDOZAD::substringAtIndex(text, -1), QStringLiteral(""));
    EXPECT_EQ(StringVuDOZAD::substringAtIndex(QString(), 0), QStringLiteral(""));
    // Whitespace of any kind is stripped from both ends.
    EXPECT_EQ(StringVuDOZAD::trim(QStringLiteral("\n x \t")), QStringLiteral("x"));
}

TEST(StringVuDOZAD, ContainEmoji) {
    const struct {
        QString text;
        bool emoji;
    } cases[] = {
        {QStringLiteral("plain text 中文"), false},
        {QStringLiteral("hi 😀"), true},          // U+1F600, a surrogate pair
        {QStringLiteral("🚀"), true},             // U+1F680
        {QStringLiteral("🤖"), false},         // U+1F916 lies past U+1F77F
        {QStringLiteral("☎"), true},             // U+260E
        {QStringLiteral("©"), true},             // U+00A9
        {QStringLiteral("⭐"), true},             // U+2B50
        {QStringLiteral("〽"), true},            // U+303D
        {QStringLiteral("1\u20E3"), true},       // a keycap
        {QStringLiteral("\u263A\uFE0F"), false}, // two characters, second not a keycap
        {QStringLiteral("e\u0301"), false},      // a combining accent
        {QString(), false},
    };
    // Each case's text is printed on failure so the failing range is visible.
    for (const auto& c : cases)
        EXPECT_EQ(StringVuDOZAD::containEmoji(c.text), c.emoji) << c.text.toStdString();
}

TEST(DictionaryVuDOZAD, Contain) {
    // The empty key is stored, yet contain reports neither an empty nor a null key as present.
    const QVariantMap dictionary{{QStringLiteral("a"), 1}, {QStringLiteral(""), 2}};
    EXPECT_TRUE(DictionaryVuDOZAD::contain(dictionary, QStringLiteral("a")));
    EXPECT_FALSE(DictionaryVuDOZAD::contain(dictionary, QStringLiteral("b")));
    EXPECT_FALSE(DictionaryVuDOZAD::contain(dictionary, QStringLiteral("")));
    EXPECT_FALSE(DictionaryVuDOZAD::contain(dictionary, QString()));
}

} // namespace
