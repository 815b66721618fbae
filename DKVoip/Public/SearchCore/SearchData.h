// SPDX-License-Identifier: GPL-3.0-or-later
// One indexed contact (or the current query): record id, numbers and the name without blanks.
// Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/NumberMask.h"
#include "DKVoip/Public/SearchCore/WordCode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

struct SearchData {
    int iId = 0;
    // Each number followed by "/"; empty when the contact has no number.
    std::u16string iPhones;
    int iNameLen = 0;
    // The display name without U+0020; other blanks such as U+3000 stay.
    std::u16string iName;

    // Kept by the index for fast searches: the readings of each name character, the name's
    // sort key, its place among every contact's (sort key, then id), and what the numbers
    // cannot hold.
    std::vector<WordCode> iCodes;
    std::u16string iSortKey;
    uint64_t iSortOrdinal = 0;
    NumberMask iPhoneMask;
};

// A record with `text` minus its U+0020 blanks as the name.
SearchData* Text2SearchData(int id, std::u16string_view text);
void FreeSearchData(SearchData* data);

} // namespace searchcore
