// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a typed text in a contact's joined numbers (Knuth-Morris-Pratt). Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/SearchTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

// The typed text as a number query: letters folded and mapped like CompareWord, the rest kept.
std::u16string NumberQuery(const SearchTree& tree, std::u16string_view typed);

// Whether `pattern` occurs in `text`; the positions of its first occurrence are appended to
// `positions`. An empty text never matches; an empty pattern matches with no positions.
bool IsMatchByKmp(SearchTree* tree, std::u16string_view text, std::u16string_view pattern,
                  std::vector<int>* positions);

} // namespace searchcore
