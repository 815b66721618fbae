// SPDX-License-Identifier: GPL-3.0-or-later
// One name hit being ranked, and the ranking order. Main thread only.
#pragma once

#include <string>

namespace searchcore {

struct SearchData;
struct SearchTree;

struct SearchSort {
    const SearchData* iData = nullptr;
    bool iFullSpell = false; // whole name, every matched syllable typed to its end
    bool iWholeName = false; // from the first to the last character
    int iStart = 0;          // first matched character, at most 255
    int iEnd = 0;            // last matched character, at most 255
    std::u16string iSortKey; // built on first need
    bool iSortKeyBuilt = false;
};

// The name's key: per character (first 127) the reading's rank and the character, or 0xFFFF
// and 0xFF00 | low byte; 0xFFFF 0xFFFF for an empty name.
std::u16string getSortString(const SearchTree& tree, const SearchData& data);
// < 0 when `a` ranks before `b`, 0 for the same record, > 0 otherwise; builds the keys on
// need. Hits equal in flags, places and key rank by record id.
int SearchSortCmp(const SearchTree& tree, SearchSort& a, SearchSort& b);

// Length of a zero-terminated text, 0 for none.
int u2slen(const char16_t* text);
// Unit-by-unit unsigned comparison; a proper prefix first; none orders like empty.
int u2scmp(const char16_t* a, const char16_t* b);

} // namespace searchcore
