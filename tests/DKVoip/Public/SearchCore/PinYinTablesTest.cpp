// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/PinYinTables.h"

#include <gtest/gtest.h>
#include <string>

using namespace searchcore;

// Each row pins one entry of PinYinCode to its index. The empty text sits at 393, and spellings
// such as jv (400) and fo (405) come after it.
TEST(PinYinTables, SyllablesKeepTheirFixedOrder) {
    const struct {
        int index;
        const char* text;
    } rows[] = {{0, "a"},       {91, "ji"}, {123, "jia"}, {126, "qiao"}, {219, "yao"},
                {369, "zhang"}, {393, ""},  {400, "jv"},  {405, "fo"}};
    for (const auto& row : rows)
        EXPECT_STREQ(PinYinCode[row.index], row.text) << row.index;
}

// A syllable's rank is its place when the texts are sorted by bytes. The empty syllable (393)
// ranks 0 and "a" ranks 1, and qiao (126) ranks after jia (123).
TEST(PinYinTables, RanksAreByteOrderOfTheTexts) {
    const int* ranks = PinYinCodeIndexSort();
    const struct {
        int index;
        int rank;
    } rows[] = {{393, 0},   {0, 1},     {91, 127},  {123, 128}, {125, 130}, {127, 131},
                {242, 251}, {126, 253}, {245, 255}, {345, 357}, {219, 358}, {346, 359},
                {405, 87},  {400, 141}, {403, 184}, {392, 405}};
    for (const auto& row : rows)
        EXPECT_EQ(ranks[row.index], row.rank) << PinYinCode[row.index];
    // Every ordered pair of syllables is checked, so any two ranks must compare exactly as
    // std::string compares their texts.
    for (int a = 0; a < kSyllableCount; ++a) {
        for (int b = 0; b < kSyllableCount; ++b)
            EXPECT_EQ(ranks[a] < ranks[b], std::string(PinYinCode[a]) < PinYinCode[b]);
    }
}

// PyCodeIndex is indexed by character minus kFirstIndexed. Each row pins the first stored value
// for a common character.
TEST(PinYinTables, FirstReadingOfCharacters) {
    const struct {
        char16_t character;
        int value;
    } rows[] = {{u'一', 348}, {u'丁', 66},  {u'三', 270}, {u'张', 370}, {u'王', 324},
                {u'李', 164}, {u'重', 376}, {u'行', 108}, {u'给', 92},  {u'谁', 291}};
    for (const auto& row : rows)
        EXPECT_EQ(PyCodeIndex[row.character - kFirstIndexed], row.value) << row.value;
    // Every code point from 0x9FA6 up to and including kLastIndexed must hold 0.
    for (int c = 0x9FA6; c <= kLastIndexed; ++c)
        EXPECT_EQ(PyCodeIndex[c - kFirstIndexed], 0) << c;
    // Values must stay within 0..kSyllableCount, and none may equal kEmptySyllable + 1.
    for (const int32_t value : PyCodeIndex)
        EXPECT_TRUE(value >= 0 && value <= kSyllableCount && value != kEmptySyllable + 1);
}
