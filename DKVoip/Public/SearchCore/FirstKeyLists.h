// SPDX-License-Identifier: GPL-3.0-or-later
// Every contact's outcome for each query of one or two keys (digits, or without a match
// function also letters "a"-"z"), ranked, for the screens' match functions and the one searched
// with lately; kept up to date as contacts come and go, so that a first or second keystroke
// never typed before costs a copy of its hits, and an address-book change an insertion or
// removal in the few lists its contact is in. The screens' lists are made by prepare() once the
// book is loaded (many changes in a row drop them until then), another function's at its first
// search. Each hit carries the keys that may follow it and its one match state, so that the
// next keystroke reads only the records it may match and goes on from there. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/FoldTable.h"
#include "DKVoip/Public/SearchCore/SortOrdinals.h"
#include "DKVoip/Public/SearchCore/TypedLevels.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

struct SearchData;
struct SearchTree;
class TwoKeyHits;

class FirstKeyLists {
public:
    // A hit of a query of one or two keys: its rank key less the sort ordinal (the lists keep
    // their records' sort order without it), the keys that may come next (TenKeyFilter), its one
    // match state when it has only one (and it ends before the rank key's last place), and its
    // record.
    class Entry {
    public:
        // Records from this pool place on are not listed.
        static constexpr uint32_t kRecords = uint32_t{1} << 28;

        Entry() = default;
        Entry(uint64_t rankKey, uint32_t nextKeys, uint32_t record, const TypedState* onlyState);
        // The rank key with the record's sort ordinal `ordinal`.
        uint64_t rankKey(uint64_t ordinal) const {
            return bits_ >> SortOrdinals::kBits << SortOrdinals::kBits | ordinal;
        }
        uint32_t nextKeys() const { return static_cast<uint32_t>(bits_ >> 36) & 0x3FF; }
        uint32_t record() const { return static_cast<uint32_t>(bits_) & (kRecords - 1); }
        // Its one match state into `state`; false when it has more, or it was not kept.
        bool onlyState(TypedState& state) const;

    private:
        // Rank key's top 18 bits, next keys (10), the one state (8: kept, complete, reading,
        // letter), record (28).
        uint64_t bits_ = 0;
    };

    // Whether `typed` has a list under the tree's match function: a digit, or without a
    // function also a letter "a"-"z" (with one, the dial pad types digits).
    static bool covers(const SearchTree& tree, char16_t typed);
    // The hits of `typed` (covered) under the tree's match function, in rank order.
    const std::vector<Entry>& ranked(const SearchTree& tree, char16_t typed);
    // Whether `typed` starts with two covered keys whose list pairs() keeps under the tree's
    // match function (a function whose names match too many pairs of keys keeps none).
    bool listsPairs(const SearchTree& tree, std::u16string_view typed);
    // The hits of the keys `first` `second` under the tree's match function, in rank order.
    const std::vector<Entry>& pairs(const SearchTree& tree, char16_t first, char16_t second);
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
    static constexpr size_t kPairs = kKeys * kKeys;
    // Functions searched with that no screen uses, the most recent kept.
    static constexpr size_t kOtherFunctions = 1;
    // Changes in a row, with no search between, after which a function's lists are dropped
    // rather than kept up to date one by one (a book loaded or read again), to be made afresh
    // in one pass.
    static constexpr size_t kChangesKept = 256;
    // The most entries a function's two-key lists keep per record: beyond it (long names) the
    // lists are dropped, and the second and third keys match their candidates instead.
    static constexpr size_t kPairEntriesPerRecord = 8;
    struct Function {
        std::u16string text;
        FoldTable folded;
        bool kept = false;
        bool made = false;
        size_t changes = 0; // records added or removed since made or searched
        std::vector<Entry> keys[kKeys];
        bool pairsKept = false;
        size_t pairEntries = 0;
        std::vector<Entry> pairs[kPairs]; // by first key, then second
    };
    // The function searched with now, its lists made, first in `functions_`.
    Function& current(const SearchTree& tree);
    void make(const SearchTree& tree, Function& function) const;
    static void unmake(Function& function);
    void dropOldestOther();
    // Whether `function`'s lists follow one more change.
    static bool follows(Function& function);
    template <class Visit>
    static void visitHits(const Function& function, const SearchData& data, Visit&& visit);
    template <class Visit>
    static void visitPairHits(const Function& function, const SearchData& data, size_t firstKey,
                              uint32_t secondKeys, TwoKeyHits& matcher, Visit&& visit);
    // The most entries the two-key lists of a book of `records` keep.
    static size_t pairBudget(size_t records);
    static void dropPairs(Function& function);
    void setId(const SearchData& data);
    // Visits the list of every first key and pair of keys `data` is a hit for in each followed
    // function, with its entry.
    template <typename Visit> void visitFollowedHits(const SearchData& data, Visit&& visit);
    // A listed entry's whole rank key, with its record's sort place now.
    static uint64_t rankKeyOf(const SearchTree& tree, const Entry& entry);

    std::list<Function> functions_; // the most recently searched first
    // Record ids by pool place, so that a first key's hits are listed without their records.
    std::vector<int> ids_;
};

} // namespace searchcore
