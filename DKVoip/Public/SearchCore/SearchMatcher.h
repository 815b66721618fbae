// SPDX-License-Identifier: GPL-3.0-or-later
// Matching a typed text against one name: by pinyin initials, full or partial syllables,
// Chinese characters, Latin letters or T9 digits through the match function. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <iterator>
#include <span>

#include <string_view>
#include <vector>

namespace searchcore {

// Outcome of testing one name; `first` and `last` are name indexes (without blanks).
struct HitResult {
    bool hit = false;
    int first = 0;
    int last = 0;
    bool full = false;  // whole name, each matched syllable typed to its end
    bool whole = false; // from the first to the last character
};

// "A"-"Z" folded to "a"-"z", then letter "a" + k replaced by unit k of the match function.
inline char16_t FoldLetter(const FoldTable& folded, char16_t c) {
    return c < std::size(folded) ? folded[c] : c;
}
inline char16_t FoldLetter(const SearchTree& tree, char16_t c) {
    return FoldLetter(tree.iFolded, c);
}
inline bool CompareWord(const SearchTree& tree, char16_t a, char16_t b) {
    return FoldLetter(tree, a) == FoldLetter(tree, b);
}
// Letter `letter` of reading `reading`, or 0 when there is none.
inline char16_t LetterOf(const WordCode& wc, int reading, int letter) {
    if (reading >= wc.iCodeNum)
        return 0;
    const char* syllable = PinYinCode[wc.iCodes[reading]];
    for (int k = 0; k < letter; ++k) {
        if (syllable[k] == 0)
            return 0;
    }
    return static_cast<char16_t>(syllable[letter]);
}
// Whether a match whose last letter in a name character is `letter` of `reading` typed that
// character to its syllable's end (always so for a character without readings). Inline, as the
// next two, for the keystroke's loop over every candidate name.
inline bool TypedToSyllableEnd(const WordCode& wc, int reading, int letter) {
    return !wc.hasReadings() || LetterOf(wc, reading, letter + 1) == 0;
}
inline bool IsDigitOrLetter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
// The readings of each character of `text`.
void LoadCodes(const SearchTree& tree, std::u16string_view text, std::vector<WordCode>& codes);
// The name character a match moves on to after character `i` for the typed character `typed`:
// after a Chinese character, a digit or a letter, name characters without readings that are
// neither digits nor letters are passed over. May be `name.size()` (no next character).
inline int NextNameCharacter(std::span<const WordCode> name, int i, const WordCode& typed) {
    const int n = static_cast<int>(name.size());
    int k = i + 1;
    if (typed.hasReadings() || IsDigitOrLetter(typed.iWord)) {
        while (k < n && !name[k].hasReadings() && !IsDigitOrLetter(name[k].iWord))
            ++k;
    }
    return k;
}
// Typed `t`, folded by `folded` to `key`, against letter `letter` of reading `reading` of a
// name character: for loops that test one typed character against many letters.
inline bool IsMatchKey(const FoldTable& folded, const WordCode& wc, int reading, int letter,
                       char16_t t, char16_t key) {
    if (t >= 0x100 || (!wc.hasReadings() && reading == 0 && letter == 0))
        return FoldLetter(folded, wc.iWord) == key;
    const char16_t c = LetterOf(wc, reading, letter);
    return c != 0 && FoldLetter(folded, c) == key;
}
// Typed `t` against letter `letter` of reading `reading` of a name character, letters folded
// by `folded`.
inline bool IsMatch(const FoldTable& folded, const WordCode& wc, int reading, int letter,
                    char16_t t) {
    return IsMatchKey(folded, wc, reading, letter, t, FoldLetter(folded, t));
}
inline bool IsMatch(const SearchTree& tree, const WordCode& wc, int reading, int letter,
                    char16_t t) {
    return IsMatch(tree.iFolded, wc, reading, letter, t);
}
// Depth-first search for a match path of `query` in `data`'s name; with `trace`, a match
// replaces the tree's iMatchTrace (last matched character first).
HitResult IsHit(SearchTree* tree, const SearchData& data, const SearchData& query, bool trace);
// Pool record k of the current test (pointers stay valid while the pool grows).
SearchPos* GetSearchPos(SearchTree* tree, int k);
// The candidate list of a query that starts with `first`.
const Array<SearchData*>& SearchCachedHit(const SearchTree& tree, char16_t first);

} // namespace searchcore
