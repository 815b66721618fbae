// SPDX-License-Identifier: GPL-3.0-or-later
// One indexed contact (or the current query): record id, numbers and the name without blanks.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace searchcore {

struct SearchData {
    int iId = 0;
    // Each number followed by "/"; empty when the contact has no number.
    std::u16string iPhones;
    int iNameLen = 0;
    // The display name without U+0020; other blanks such as U+3000 stay.
    std::u16string iName;

    // Kept by the index for fast searches: the name's sort key, its place among every
    // contact's (sort key, then id), and one bit per unit value modulo 64 of the numbers.
    std::u16string iSortKey;
    uint64_t iSortOrdinal = 0;
    uint64_t iPhoneUnits = 0;
};

// A record with `text` minus its U+0020 blanks as the name.
SearchData* Text2SearchData(int id, std::u16string_view text);
void FreeSearchData(SearchData* data);

} // namespace searchcore
