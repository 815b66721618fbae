// SPDX-License-Identifier: GPL-3.0-or-later
// Every record's place in sort-key order (then id) as a number (SearchData::iSortOrdinal),
// kept as records come and go, so that a search after an address-book change ranks by number
// without sorting the book: a new record takes a number between its neighbours', and all are
// numbered afresh, evenly spread, only when there is no room between them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

namespace searchcore {

struct SearchData;

class SortOrdinals {
public:
    SortOrdinals();

    // Numbers fit in this many bits.
    static constexpr int kBits = 46;

    // `data`'s sort key is made; its number is set, others' may change but keep their order.
    void add(SearchData* data);
    void remove(SearchData* data);
    void clear();
    size_t size() const { return order_.size(); }
    // Grows each time every record is numbered afresh.
    uint64_t renumberings() const { return renumberings_; }
    size_t memoryUsed() const;

private:
    struct BySortKey {
        bool operator()(const SearchData* a, const SearchData* b) const;
    };
    void renumber();

    std::set<SearchData*, BySortKey> order_;
    uint64_t step_; // the room left after the last record when numbered afresh
    uint64_t renumberings_ = 0;
};

} // namespace searchcore
