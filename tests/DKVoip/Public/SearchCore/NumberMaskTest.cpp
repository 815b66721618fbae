// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberMask.h"

#include <gtest/gtest.h>
#include <string>

using searchcore::NumberMask;

// A summary never rules out a text that holds the pattern, and rules out every one that does
// not for a pattern of one or two digits, whatever else the numbers hold.
TEST(NumberMask, NeverMissesAndDecidesShortDigitPatterns) {
    const struct {
        const char16_t* text;
        const char16_t* pattern;
    } cases[] = {
        {u"13800138000/", u"1"},   {u"13800138000/", u"38"},
        {u"13800138000/", u"83"},  {u"13800138000/", u"9"},
        {u"13800138000/", u"0/"},  {u"+8613800/p12/", u"p1"},
        {u"+8613800/p12/", u"+"},  {u"+8613800/p12/", u"0p"},
        {u"+8613800/p12/", u"12"}, {u"+8613800/p12/", u"21"},
        {u"+8613800/p12/", u"0"},  {u"+8613800/p12/", u"00/"},
        {u"1/2/", u"12"},          {u"1/2/", u"1/2"},
        {u"abc/", u"ab"},          {u"", u"1"},
        {u"ppp/", u"0"},           {u"tom/", u"44"},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.text;
        const std::u16string pattern = c.pattern;
        SCOPED_TRACE(std::string(text.begin(), text.end()) + " / " +
                     std::string(pattern.begin(), pattern.end()));
        const bool holds = text.find(pattern) != std::u16string::npos;
        const bool mayHold = NumberMask::of(text).mayHold(NumberMask::of(pattern));
        if (holds)
            EXPECT_TRUE(mayHold);
        if (NumberMask::decides(pattern))
            EXPECT_EQ(mayHold, holds);
    }
}

// Numbers that hold each pair of a longer pattern, but apart, are ruled out by its runs of three.
TEST(NumberMask, RulesOutPatternsWhosePairsLieApart) {
    for (const char16_t* text : {u"12/23/", u"1200/2300/", u"5123/"}) {
        SCOPED_TRACE(std::u16string(text).size());
        EXPECT_FALSE(NumberMask::of(text).mayHold(NumberMask::of(u"1234")));
    }
    EXPECT_TRUE(NumberMask::of(u"99123499/").mayHold(NumberMask::of(u"1234")));
}
