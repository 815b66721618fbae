// SPDX-License-Identifier: GPL-3.0-or-later
// The name hits of one search, put in rank order only as far as rows are read: the first
// screenful by a partial sort, later rows a growing block at a time. Reads like a list of record
// ids for a table's data source. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/SortOrdinals.h"

#include <QList>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace searchcore {

struct SearchData;
struct SearchSort;

class RankedHits {
public:
    // A hit's rank key: lower ranks first. Flags, then first and last matched character, then
    // the record's sort ordinal (its place by sort key, then id), so no two records tie.
    static uint64_t rankKey(const SearchSort& hit);
    // The same from the hit's parts, for the loops that rank every hit of a keystroke.
    static uint64_t rankKey(bool fullSpell, bool wholeName, int start, int end,
                            uint64_t sortOrdinal) {
        const auto first = static_cast<uint64_t>(std::clamp(start, 0, kPlaces));
        const auto last = static_cast<uint64_t>(kPlaces - std::clamp(end, 0, kPlaces));
        return uint64_t{!fullSpell} << 63 | uint64_t{!wholeName} << 62 | first << 54 |
               last << kOrdinalBits | (sortOrdinal & kOrdinalMask);
    }

    void clear();
    void reserve(size_t count) { hits_.reserve(count); }
    void add(uint64_t rankKey, int recordId) { hits_.push_back({rankKey, recordId}); }
    // Every hit was added in rank order.
    void setRanked() { ranked_ = hits_.size(); }

    int size() const { return static_cast<int>(hits_.size()); }
    bool isEmpty() const { return hits_.empty(); }
    // The record id in row `row` (0 <= row < size()).
    int at(int row) const;
    int value(int row, int fallback = 0) const;
    // Every row, ranked.
    QList<int> toList() const;
    // Ranks the first screenful now, so that copies need not.
    void rankFirstRows() const;
    size_t memoryUsed() const { return hits_.capacity() * sizeof(Hit); }

private:
    static constexpr int kPlaces = 255;
    static constexpr int kOrdinalBits = SortOrdinals::kBits;
    static constexpr uint64_t kOrdinalMask = (uint64_t{1} << kOrdinalBits) - 1;
    struct Hit {
        uint64_t key;
        int id;
        bool operator<(const Hit& other) const { return key < other.key; }
    };
    void rankThrough(int row) const;

    mutable std::vector<Hit> hits_;
    mutable size_t ranked_ = 0; // rows [0, ranked_) are in their final places
};

} // namespace searchcore
