// SPDX-License-Identifier: GPL-3.0-or-later
// The hits of the last search, kept so that the next keystroke, which only adds characters to
// the query, tests just them: a name that matches the longer query matches the shorter one,
// and a number that holds the longer query holds the shorter one. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/FirstKeyLists.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace searchcore {

struct SearchData;

// Lists a search fills afresh, kept so that their memory serves the next search.
struct SearchScratch {
    std::vector<const SearchData*> nameHits;
    std::vector<const SearchData*> numberHits;
    std::vector<const SearchData*> numberCandidates;
    std::vector<uint64_t> listedRecords;             // ids above pool places
    std::vector<uint64_t> listedPlaces;              // a bit per pool place
    std::vector<uint8_t> marked;                     // by pool place
    std::vector<uint64_t> namedEntries;              // a bit per number entry
    std::vector<FirstKeyLists::Entry> listedEntries; // by pool place
};

struct LastSearch {
    bool valid = false;
    uint64_t generation = 0;                   // the index's generation it was made in
    std::u16string query;                      // without blanks
    std::vector<const SearchData*> nameHits;   // by id
    bool numbers = false;                      // whether numbers were searched
    std::u16string numberQuery;                // with blanks, letters mapped
    std::vector<const SearchData*> numberHits; // by id
};

} // namespace searchcore
