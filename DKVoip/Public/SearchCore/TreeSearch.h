// SPDX-License-Identifier: GPL-3.0-or-later
// One search over the index: name hits in rank order, number hits in id order, and the
// spelling and number of one hit with the positions the query matched. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/RankedHits.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

// Replaces the current query by `query` without blanks and searches: candidates from
// `candidates` (indexed ids in that order) or from the first typed character's list; number
// hits only when `phoneResults` is given. A blank-only query finds nothing; an empty one lists
// every contact.
void Tree_Search(SearchTree* tree, std::u16string_view query, const std::vector<int>* candidates,
                 Array<int>* nameResults, Array<int>* phoneResults);
// The same, the name hits ranked as far as their rows are read; both results emptied first.
void Tree_SearchRanked(SearchTree* tree, std::u16string_view query,
                       const std::vector<int>* candidates, RankedHits& nameResults,
                       std::vector<int>* phoneResults);

// The spelling of `id`'s name and the positions the current query matched in it; 0 (and empty
// outputs) when `id` is not indexed.
int Tree_GetPinYin(SearchTree* tree, int id, std::u16string& pinYin, std::vector<int>& matchPos);

// `id`'s joined number text and the positions of the current query's first occurrence in it
// (none without one); 0 (and empty outputs) when `id` is not indexed.
int Tree_GetPhoneNum(SearchTree* tree, int id, std::u16string& phones, std::vector<int>& matchPos);

} // namespace searchcore
