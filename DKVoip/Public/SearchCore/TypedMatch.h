// SPDX-License-Identifier: GPL-3.0-or-later
// Matching a typed text against every candidate name one keystroke at a time, on the levels the
// index keeps (TypedLevels). The outcome for each name equals the depth-first matcher's (IsHit):
// the states of a level are kept in the order that matcher tries them, each reached by the
// first path it would take there. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/SearchMatcher.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

namespace searchcore {

// The level of `query` (without blanks, not empty): reuses the levels of the longest typed
// prefix it shares with the last query, then extends them a character at a time, starting from
// the kept levels of its first one or two characters (made when new).
const TypedLevel& TypedMatch(SearchTree* tree, std::u16string_view query);
// The kept results of the one- or two-character query `text`, its level made when new: the
// first character's from its candidate list, the second by extending the first's.
FirstKeyResult& FirstKeys(SearchTree* tree, std::u16string_view text);

// How `data`'s name matches the one typed character `t` (no readings), letters folded by
// `folded`, as the depth-first matcher finds it: the first name character that matches, with
// its first matching reading. `onState(character, reading)` gets every state the match can go
// on from, in the order that matcher tries them: characters from the first, readings from the
// last. False, `hit` untouched but its record, when nothing matches.
template <class OnState>
bool FirstKeyHit(const FoldTable& folded, const SearchData& data, char16_t t, TypedHit& hit,
                 OnState&& onState) {
    const int n = data.iNameLen;
    const std::span<const WordCode> name = data.codes();
    const char16_t key = FoldLetter(folded, t);
    bool found = false;
    hit.data = &data;
    for (int i = 0; i < n; ++i) {
        const WordCode& wc = name[i];
        // A character without readings is its one letter, whatever is typed.
        if (!wc.hasReadings() && FoldLetter(folded, wc.iWord) != key)
            continue;
        for (int j = std::max(1, wc.iCodeNum) - 1; j >= 0; --j) {
            if (wc.hasReadings() && !IsMatchKey(folded, wc, j, 0, t, key))
                continue;
            onState(i, j);
            if (found && hit.first != i)
                continue;
            found = true;
            hit.first = hit.last = i;
            hit.whole = n == 1;
            hit.full = hit.whole && TypedToSyllableEnd(wc, j, 0);
        }
    }
    return found;
}

// A filter for the next key of a text whose last key matched letter `letter` of reading
// `reading` of name character `character` (a state FirstKeyHit reports, or one it leads to): one
// bit for each unit below 0x80 that the next key, folded by `folded`, may be for the match to go
// on (bit unit % 32). Read by MayBeSecondKey, so that a second keystroke passes over the names
// it cannot match without reading them.
uint32_t NextKeysAfter(const FoldTable& folded, std::span<const WordCode> name, int character,
                       int reading, int letter);

// How one name matches texts of two keys with the same first, as TypedMatch finds it: the first
// key's states found once, then each second key (a unit without readings, such as a digit or a
// letter) from them. Its lists' memory serves the next name. Main thread only.
class TwoKeyHits {
public:
    // `data`'s name after the first key `first`, letters folded by `folded`.
    void start(const FoldTable& folded, const SearchData& data, char16_t first);
    // How the name matches the first key and `second`, and the filter of the keys that may come
    // third (NextKeysAfter of each of its states); false when it does not match.
    bool match(char16_t second, TypedHit& hit, uint32_t& thirdKeys);
    // The states of the last match.
    const std::vector<TypedState>& states() const { return secondKey_.states; }

private:
    const FoldTable* folded_ = nullptr;
    const SearchData* data_ = nullptr;
    TypedLevel firstKey_;
    TypedLevel secondKey_;
};

// Whether the second key `key`, folded, may go on from a match with the filter `secondKeys`.
inline bool MayBeSecondKey(uint32_t secondKeys, char16_t key) {
    return key >= 0x80 || (secondKeys >> (key % 32) & 1) != 0;
}
// A filter of NextKeysAfter in ten bits (bit k % 10 for its bit k): exact for digits, a wider
// filter for letters. Read by MayBeNextKey.
inline uint32_t TenKeyFilter(uint32_t keys) {
    uint32_t filter = 0;
    for (; keys != 0; keys &= keys - 1)
        filter |= uint32_t{1} << (std::countr_zero(keys) % 10);
    return filter;
}
// Whether `key`, folded, may come next by a filter of TenKeyFilter.
inline bool MayBeNextKey(uint32_t filter, char16_t key) {
    return key >= 0x80 || (filter >> (key % 32 % 10) & 1) != 0;
}

} // namespace searchcore
