// SPDX-License-Identifier: GPL-3.0-or-later
// Matching a typed text against one name: by pinyin initials, full or partial syllables,
// Chinese characters, Latin letters or T9 digits through the match function. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/SearchTree.h"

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
char16_t FoldLetter(const SearchTree& tree, char16_t c);
bool CompareWord(const SearchTree& tree, char16_t a, char16_t b);
// Typed `t` against letter `letter` of reading `reading` of a name character.
bool IsMatch(const SearchTree& tree, const WordCode& wc, int reading, int letter, char16_t t);
// Depth-first search for a match path of `query` in `data`'s name; with `trace`, a match
// replaces the tree's iMatchTrace (last matched character first).
HitResult IsHit(SearchTree* tree, const SearchData& data, const SearchData& query, bool trace);
// Pool record k of the current test (pointers stay valid while the pool grows).
SearchPos* GetSearchPos(SearchTree* tree, int k);
// The candidate list of a query that starts with `first`.
const Array<SearchData*>& SearchCachedHit(const SearchTree& tree, char16_t first);

} // namespace searchcore
