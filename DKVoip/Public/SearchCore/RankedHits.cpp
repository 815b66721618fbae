// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/RankedHits.h"

#include "DKVoip/Public/SearchCore/SearchData.h"
#include "DKVoip/Public/SearchCore/SearchSort.h"
#include "DKVoip/Public/SearchCore/SortOrdinals.h"

#include <algorithm>

namespace searchcore {

namespace {

constexpr size_t kFirstRows = 32; // more than a screen's rows

} // namespace

// Reads hit.iData, so the hit must point at its record.
uint64_t RankedHits::rankKey(const SearchSort& hit) {
    return rankKey(hit.iFullSpell, hit.iWholeName, hit.iStart, hit.iEnd, hit.iData->iSortOrdinal);
}

// vector::clear keeps the capacity, so memoryUsed does not drop and the next search reuses the
// memory.
void RankedHits::clear() {
    hits_.clear();
    ranked_ = 0;
}

int RankedHits::at(int row) const {
    rankThrough(row);
    return hits_[row].id;
}

// A row out of range returns the fallback without ranking anything.
int RankedHits::value(int row, int fallback) const {
    return row >= 0 && row < size() ? at(row) : fallback;
}

QList<int> RankedHits::toList() const {
    QList<int> ids;
    if (hits_.empty())
        return ids;
    // Ranking through the last row sorts the whole unranked rest.
    rankThrough(size() - 1);
    ids.reserve(size());
    for (const Hit& hit : hits_)
        ids.append(hit.id);
    return ids;
}

void RankedHits::rankFirstRows() const {
    if (!hits_.empty())
        rankThrough(0);
}

// The block grows: ranked_ 0 and row 5 give through = max(32, 0, 6) = 32; then row 40 gives
// max(32, 64, 41) = 64. Reading every row thus takes only a few partial sorts. The result is
// capped at size().
void RankedHits::rankThrough(int row) const {
    if (static_cast<size_t>(row) < ranked_)
        return;
    // The unranked rest holds only hits after the ranked ones: rank its best block.
    const size_t through =
        std::min(hits_.size(), std::max({kFirstRows, 2 * ranked_, static_cast<size_t>(row) + 1}));
    // The smallest keys of the rest land in order in [ranked_, through); the others stay unordered
    // after them.
    std::partial_sort(hits_.begin() + ranked_, hits_.begin() + through, hits_.end());
    ranked_ = through;
}

} // namespace searchcore
