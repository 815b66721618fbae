// SPDX-License-Identifier: GPL-3.0-or-later
// One indexed contact (or the current query): record id, numbers and the name without blanks.
// Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/WordCode.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

struct SearchData {
    // What a keystroke reads of each hit comes first, so that it shares the record's first
    // cache lines: the id, the name's length, its rank place, its numbers' place in the number
    // index, and its readings.
    int iId = 0;
    int iNameLen = 0;
    // Kept by the index for fast searches: a number that orders as the name's place among
    // every contact's (sort key, then id; SortOrdinals), the entry of the numbers in the index's
    // number list (NumberIndex), whose summary tells what they cannot hold, and the readings of
    // each name character (see codes()).
    uint64_t iSortOrdinal = 0;
    uint32_t iNumberSlot = 0;
    uint32_t iPoolIndex = 0; // its place in the index's record pool (SearchDataPool)
    static constexpr size_t kShortName = 4;
    WordCode iShortCodes[kShortName];
    std::vector<WordCode> iLongCodes;

    // The display name without U+0020; other blanks such as U+3000 stay.
    std::u16string iName;
    // Each number followed by "/"; empty when the contact has no number.
    std::u16string iPhones;
    // Also kept by the index: the name's sort key.
    std::u16string iSortKey;

    // The readings of each name character, as the index stored them. Reads only the record's
    // first cache lines (the name's length, not the name).
    std::span<const WordCode> codes() const {
        if (iLongCodes.empty())
            return {iShortCodes, std::min(static_cast<size_t>(iNameLen), kShortName)};
        return iLongCodes;
    }
    void setCodes(std::span<const WordCode> codes);
};

// A record with `text` minus its U+0020 blanks as the name.
SearchData* Text2SearchData(int id, std::u16string_view text);
// `data` takes `id` and `text` minus its U+0020 blanks as its name.
void SetSearchDataName(SearchData& data, int id, std::u16string_view text);
void FreeSearchData(SearchData* data);

} // namespace searchcore
