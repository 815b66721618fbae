// SPDX-License-Identifier: GPL-3.0-or-later
// What the matcher keeps of the text typed so far, one level per typed character: the contacts
// whose names match the text up to that character, how each matches (for ranking) and every
// state its match can go on from, so the next keystroke only extends those states and a deleted
// character only drops a level. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace searchcore {

struct SearchData;

// One end of a partial match: the name position of the last matched letter (SearchPos::iPos),
// the name character the match started at, and whether every character the match has left
// was typed to the end of its syllable.
struct TypedState {
    int pos = 0;
    int first = 0;
    bool complete = true;
};

// How one name matches the text up to a level, as the depth-first matcher would find it.
struct TypedHit {
    const SearchData* data = nullptr;
    int first = 0;
    int last = 0;
    bool full = false;
    bool whole = false;
    uint32_t statesEnd = 0; // this hit's states end here; they begin where the previous ended
};

struct TypedLevel {
    std::vector<TypedHit> hits; // by record id
    std::vector<TypedState> states;
};

struct TypedLevels {
    uint64_t generation = 0; // the index's generation the levels were made in
    std::u16string text;     // typed so far, without blanks; level k ends at text[k]
    // Levels 0 and 1 are kept with the first keys' results (FirstKeyResults); levels
    // [kKeptLevels, text.size()) are current, later ones only lend their memory to the next.
    static constexpr size_t kKeptLevels = 2;
    const TypedLevel* kept[kKeptLevels] = {};
    std::vector<TypedLevel> levels;
    // While a second or third level is made from lists: one name's first and second levels.
    TypedLevel oneName;
    TypedLevel oneNameSecond;

    const TypedLevel& level(size_t k) const { return k < kKeptLevels ? *kept[k] : levels[k]; }

    void clear() { text.clear(); }
};

} // namespace searchcore
