// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberIndex.h"

#include "DKVoip/Public/SearchCore/SearchData.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace searchcore {

namespace {

// Empty entries and unused number text beyond this share of the lists have them made afresh.
constexpr size_t kMostUnusedShare = 4;

} // namespace

void NumberIndex::listPairs(uint32_t slot, bool atEnd) {
    // A pair of digits "ab" has bit 10a + b of a summary's pairs.
    const NumberMask& summary = summaries_[slot];
    for (uint32_t word = 0; word < std::size(summary.pairs); ++word) {
        for (uint64_t bits = summary.pairs[word]; bits != 0; bits &= bits - 1) {
            const uint32_t pair = 64 * word + static_cast<uint32_t>(std::countr_zero(bits));
            if (pair >= std::size(withPair_))
                continue;
            std::vector<uint32_t>& entries = withPair_[pair];
            if (atEnd) {
                entries.push_back(slot);
                continue;
            }
            const auto at = std::lower_bound(entries.begin(), entries.end(), slot);
            if (at == entries.end() || *at != slot)
                entries.insert(at, slot);
        }
    }
}

void NumberIndex::store(uint32_t slot, SearchData* data) {
    NumberEntry& entry = entries_[slot];
    entry.id = data->iId;
    entry.data = data;
    entry.record = data->iPoolIndex;
    data->iNumberSlot = slot;
    summaries_[slot] = NumberMask::of(data->iPhones);
    const auto length = static_cast<uint32_t>(data->iPhones.size());
    // A record stored again reuses the place of its numbers when they fit there.
    if (length > entry.length) {
        entry.start = static_cast<uint32_t>(numbers_.size());
        numbers_ += data->iPhones;
    } else {
        unusedUnits_ -= length;
        std::copy(data->iPhones.begin(), data->iPhones.end(), numbers_.begin() + entry.start);
    }
    entry.length = length;
}

void NumberIndex::add(SearchData* data) {
    if (behind_)
        return;
    if (entries_.empty() || entries_.back().id < data->iId) {
        const auto slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
        summaries_.emplace_back();
        store(slot, data);
        listPairs(slot, true);
        return;
    }
    const auto at =
        std::lower_bound(entries_.begin(), entries_.end(), data->iId,
                         [](const NumberEntry& entry, int id) { return entry.id < id; });
    if (at == entries_.end() || at->id != data->iId || at->data) {
        behind_ = true;
        return;
    }
    const auto slot = static_cast<uint32_t>(at - entries_.begin());
    --emptied_;
    store(slot, data);
    listPairs(slot, false);
}

void NumberIndex::remove(const SearchData* data) {
    if (behind_)
        return;
    const uint32_t slot = data->iNumberSlot;
    if (slot >= entries_.size() || entries_[slot].data != data) {
        behind_ = true;
        return;
    }
    entries_[slot].data = nullptr;
    unusedUnits_ += entries_[slot].length;
    summaries_[slot] = NumberMask();
    ++emptied_;
    behind_ = emptied_ * kMostUnusedShare > entries_.size() ||
              unusedUnits_ * kMostUnusedShare > numbers_.size();
}

void NumberIndex::refresh(const Array<SearchData*>& records) {
    if (!behind_)
        return;
    summaries_.clear();
    entries_.clear();
    numbers_.clear();
    for (std::vector<uint32_t>& entries : withPair_)
        entries.clear();
    emptied_ = 0;
    unusedUnits_ = 0;
    behind_ = false;
    for (int k = 0; k < records.size; ++k)
        add(records.GetValue(k));
}

} // namespace searchcore
