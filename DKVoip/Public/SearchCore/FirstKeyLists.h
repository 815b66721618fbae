// SPDX-License-Identifier: GPL-3.0-or-later
// Every contact's outcome for each one-character query of a digit, or a letter "a"-"z" when no
// match function is set, ranked,
// for the screens' match functions and the one searched with lately; kept up to date as
// contacts come and go, so that a first keystroke never typed before costs a copy of its hits,
// and an address-book change an insertion or removal in the few lists its contact is in. The
// screens' lists are made by prepare() once the book is loaded (many changes in a row drop
// them until then), another function's at its first search. Each hit carries the keys that may
// follow it, so that a second keystroke reads only the records it may match. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/FoldTable.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

struct SearchData;
struct SearchTree;

class FirstKeyLists {
public:
    struct Entry {
        uint64_t rankKey;    // RankedHits::rankKey of the hit
        uint32_t record;     // SearchData::iPoolIndex
        uint32_t secondKeys; // the keys that may come next (SecondKeysAfter)
    };

    // Whether `typed` has a list under the tree's match function: a digit, or without a
    // function also a letter "a"-"z" (with one, the dial pad types digits).
    static bool covers(const SearchTree& tree, char16_t typed);
    // The hits of `typed` (covered) under the tree's match function, in rank order.
    const std::vector<Entry>& ranked(const SearchTree& tree, char16_t typed);
    // The id of the record of an entry.
    int idOf(uint32_t record) const { return ids_[record]; }
    // A record stored (readings, sort place and candidate lists made), or about to be freed
    // (still in its sort place).
    void add(const SearchTree& tree, const SearchData& data);
    void remove(const SearchTree& tree, const SearchData& data);
    // Keeps the lists of `function` (a screen's) from now on, made by prepare().
    void keep(std::u16string_view function);
    // Makes the kept functions' lists that are not made.
    void prepare(const SearchTree& tree);
    // Forgets every list; the kept functions stay kept, their lists unmade.
    void clear();
    size_t memoryUsed() const;

private:
    static constexpr size_t kKeys = 36; // "a"-"z", "0"-"9"
    // Functions searched with that no screen uses, the most recent kept.
    static constexpr size_t kOtherFunctions = 1;
    // Changes in a row, with no search between, after which a function's lists are dropped
    // rather than kept up to date one by one (a book loaded or read again), to be made afresh
    // in one pass.
    static constexpr size_t kChangesKept = 256;
    struct Function {
        std::u16string text;
        FoldTable folded;
        bool kept = false;
        bool made = false;
        size_t changes = 0;        // records added or removed since made or searched
        uint64_t renumberings = 0; // the sort places' numbering the rank keys hold
        std::vector<Entry> keys[kKeys];
    };
    void make(const SearchTree& tree, Function& function) const;
    static void unmake(Function& function);
    void dropOldestOther();
    // Whether `function`'s lists follow one more change.
    static bool follows(Function& function);
    void follow(const SearchTree& tree, Function& function) const;
    template <class Visit>
    static void visitHits(const Function& function, const SearchData& data, Visit&& visit);
    void setId(const SearchData& data);
    // Brings each followed function up to date, then visits the list of every first key `data`
    // is a hit for, with its entry.
    template <typename Visit>
    void visitFollowedHits(const SearchTree& tree, const SearchData& data, Visit&& visit);

    std::list<Function> functions_; // the most recently searched first
    // Record ids by pool place, so that a first key's hits are listed without their records.
    std::vector<int> ids_;
};

} // namespace searchcore
