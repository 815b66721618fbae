// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchSort.h"

#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchData.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <algorithm>

namespace searchcore {

namespace {

// Names longer than this compare on their first 127 characters only, so two that differ only after
// that tie on the key and are ranked by record id.
constexpr size_t kKeyCharacters = 127;

// Builds the key on the first comparison that needs it and keeps it in the hit, so a sort that
// compares one hit many times builds its key once.
const std::u16string& sortKey(const SearchTree& tree, SearchSort& hit) {
    if (!hit.iSortKeyBuilt) {
        hit.iSortKey = getSortString(tree, *hit.iData);
        hit.iSortKeyBuilt = true;
    }
    return hit.iSortKey;
}

} // namespace

std::u16string getSortString(const SearchTree& tree, const SearchData& data) {
    if (data.iName.empty())
        return {0xFFFF, 0xFFFF};
    const int* ranks = PinYinCodeIndexSort();
    const size_t count = std::min(kKeyCharacters, data.iName.size());
    std::u16string key;
    key.reserve(2 * count);
    for (size_t k = 0; k < count; ++k) {
        const char16_t c = data.iName[k];
        const WordCode wc = Word2Code(tree, c);
        // Each character gives two units: its first reading's rank, then the character itself, so
        // characters sharing a first reading order by their code unit.
        if (wc.hasReadings()) {
            key.push_back(static_cast<char16_t>(ranks[wc.iCodes[0]]));
            key.push_back(c);
        } else {
            // Characters without readings lead with 0xFFFF, the largest unit, so they rank at or
            // after any reading rank; the second unit keeps only the low byte, e.g. 'b' (0x62)
            // becomes 0xFF62.
            key.push_back(0xFFFF);
            key.push_back(static_cast<char16_t>(0xFF00 | (wc.iWord & 0xFF)));
        }
    }
    return key;
}

// Order of tests: full spell, whole name, earlier first character, later last character, then key;
// e.g. two hits starting at 0 that end at 3 and 1 put the one ending at 3 first.
int SearchSortCmp(const SearchTree& tree, SearchSort& a, SearchSort& b) {
    if (a.iFullSpell != b.iFullSpell)
        return a.iFullSpell ? -1 : 1;
    if (a.iWholeName != b.iWholeName)
        return a.iWholeName ? -1 : 1;
    if (a.iStart != b.iStart)
        return a.iStart < b.iStart ? -1 : 1;
    if (a.iEnd != b.iEnd)
        return a.iEnd > b.iEnd ? -1 : 1;
    if (const int order = u2scmp(sortKey(tree, a).c_str(), sortKey(tree, b).c_str()))
        return order;
    // Full ties by record id, so that rows keep their places from one keystroke to the next.
    if (a.iData->iId != b.iData->iId)
        return a.iData->iId < b.iData->iId ? -1 : 1;
    return 0;
}

// Counts units up to the terminating 0; a null pointer gives 0.
int u2slen(const char16_t* text) {
    int length = 0;
    if (text) {
        while (text[length] != 0)
            ++length;
    }
    return length;
}

int u2scmp(const char16_t* a, const char16_t* b) {
    static const char16_t kEmpty[] = {0};
    const char16_t* x = a ? a : kEmpty;
    const char16_t* y = b ? b : kEmpty;
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    // Units are unsigned; a proper prefix meets its 0 first and orders first.
    return static_cast<int>(*x) - static_cast<int>(*y);
}

} // namespace searchcore
