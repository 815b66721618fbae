// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/AddressBook/FirstLetterArray.h"

#include <cstring>
#include <gtest/gtest.h>

// The table is indexed by code unit minus kFirstLetterFirst; for example, 一 gives "y". strlen
// equal to kFirstLetterCount means no entry is zero and a terminator follows the last one. Every
// entry is a lowercase letter other than i, u or v.
TEST(FirstLetterArray, TellingRowsAndOnlyInitialLetters) {
    const struct {
        char16_t character;
        char letter;
    } rows[] = {{u'一', 'y'}, {u'丁', 'd'}, {u'王', 'w'}, {u'李', 'l'}, {u'张', 'z'},
                {u'单', 'd'}, {u'曾', 'c'}, {u'给', 'g'}, {u'兙', 's'}, {u'甅', 'l'}};
    for (const auto& row : rows)
        EXPECT_EQ(firstLetterArray[row.character - kFirstLetterFirst], row.letter)
            << std::hex << int(row.character);

    ASSERT_EQ(std::strlen(firstLetterArray), size_t(kFirstLetterCount));
    for (int k = 0; k < kFirstLetterCount; ++k) {
        const char letter = firstLetterArray[k];
        EXPECT_TRUE(letter >= 'a' && letter <= 'z' && letter != 'i' && letter != 'u' &&
                    letter != 'v')
            << "U+" << std::hex << (kFirstLetterFirst + k);
    }
}
