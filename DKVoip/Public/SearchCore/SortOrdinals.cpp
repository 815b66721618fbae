// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SortOrdinals.h"

#include "DKVoip/Public/SearchCore/SearchData.h"

#include <algorithm>

namespace searchcore {

namespace {

constexpr uint64_t kEnd = uint64_t{1} << SortOrdinals::kBits;
// Numbered afresh, records are this many times as far apart as the book needs, so that
// records added in order (each after the last) and between two others find room for long.
constexpr uint64_t kSpread = 4;
constexpr size_t kSmallestBook = 1024;

} // namespace

SortOrdinals::SortOrdinals() : step_(kEnd / (kSpread * kSmallestBook)) {}

bool SortOrdinals::BySortKey::operator()(const SearchData* a, const SearchData* b) const {
    if (a->iSortKey != b->iSortKey)
        return a->iSortKey < b->iSortKey;
    return a->iId < b->iId;
}

void SortOrdinals::add(SearchData* data) {
    const auto at = order_.insert(data).first;
    // Room from the record before (or the start) to the one after (or the end); at either end
    // a record takes the usual step, between two the middle.
    const bool first = at == order_.begin();
    const auto after = std::next(at);
    const bool last = after == order_.end();
    const uint64_t low = first ? 0 : (*std::prev(at))->iSortOrdinal + 1;
    const uint64_t high = last ? kEnd : (*after)->iSortOrdinal;
    if (low >= high) {
        renumber();
        return;
    }
    if (last && !first)
        data->iSortOrdinal = std::min(low - 1 + step_, low + (high - low) / 2);
    else if (first && !last)
        data->iSortOrdinal = high - std::min(step_, high - low);
    else
        data->iSortOrdinal = low + (high - low) / 2;
}

void SortOrdinals::remove(SearchData* data) {
    order_.erase(data);
}

void SortOrdinals::clear() {
    order_.clear();
}

void SortOrdinals::renumber() {
    ++renumberings_;
    step_ = std::max<uint64_t>(1, kEnd / (kSpread * std::max(order_.size(), kSmallestBook)));
    uint64_t next = step_;
    for (SearchData* data : order_) {
        data->iSortOrdinal = next;
        next += step_;
    }
}

size_t SortOrdinals::memoryUsed() const {
    // A tree node holds three links, its colour and the value.
    return order_.size() * (4 * sizeof(void*) + sizeof(SearchData*));
}

} // namespace searchcore
