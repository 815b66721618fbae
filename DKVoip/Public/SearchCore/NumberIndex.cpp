// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberIndex.h"

#include "DKVoip/Public/SearchCore/SearchData.h"
#include "DKVoip/Public/SearchCore/SlowGrowth.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace searchcore {

namespace {

// Empty entries and unused number text beyond this share of the lists have them made afresh.
constexpr size_t kMostUnusedShare = 4;

// Entry `slot` in `entries`, unless it is there.
void addEntry(NumberIndex::EntrySet& entries, uint32_t slot) {
    const size_t word = slot / 64;
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if (entries.bits.size() <= word) {
        ReserveGrowingByEighth(entries.bits, word + 1 - entries.bits.size());
        entries.bits.resize(word + 1);
    }
    if ((entries.bits[word] & bit) == 0) {
        entries.bits[word] |= bit;
        ++entries.count;
    }
}

} // namespace

void NumberIndex::listDigits(uint32_t slot) {
    // A digit "a" has bit a of a summary's units, a pair of digits "ab" bit 10a + b of its pairs.
    const NumberMask& summary = summaries_[slot];
    for (uint32_t digit = 0; digit < std::size(withDigit_); ++digit) {
        if ((summary.units >> digit & 1) != 0)
            addEntry(withDigit_[digit], slot);
    }
    for (uint32_t half = 0; half < std::size(summary.pairs); ++half) {
        for (uint64_t bits = summary.pairs[half]; bits != 0; bits &= bits - 1) {
            const uint32_t pair = 64 * half + static_cast<uint32_t>(std::countr_zero(bits));
            if (pair < std::size(withPair_))
                addEntry(withPair_[pair], slot);
        }
    }
}

void NumberIndex::store(uint32_t slot, SearchData* data) {
    NumberEntry& entry = entries_[slot];
    entry.id = data->iId;
    entry.data = data;
    entry.record = data->iPoolIndex;
    data->iNumberSlot = slot;
    if (slots_.size() <= data->iPoolIndex) {
        ReserveGrowingByEighth(slots_, data->iPoolIndex + 1 - slots_.size());
        slots_.resize(data->iPoolIndex + 1);
    }
    slots_[data->iPoolIndex] = slot;
    summaries_[slot] = NumberMask::of(data->iPhones);
    everyNumber_ |= summaries_[slot];
    const auto length = static_cast<uint32_t>(data->iPhones.size());
    // A record stored again reuses the place of its numbers when they fit there.
    if (length > entry.length) {
        entry.start = static_cast<uint32_t>(numbers_.size());
        ReserveGrowingByEighth(numbers_, length);
        numbers_.insert(numbers_.end(), data->iPhones.begin(), data->iPhones.end());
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
        ReserveGrowingByEighth(entries_, 1);
        ReserveGrowingByEighth(summaries_, 1);
        entries_.emplace_back();
        summaries_.emplace_back();
        store(slot, data);
        listDigits(slot);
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
    listDigits(slot);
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
    everyNumber_ = NumberMask();
    entries_.clear();
    numbers_.clear();
    for (EntrySet& entries : withPair_)
        entries = EntrySet();
    for (EntrySet& entries : withDigit_)
        entries = EntrySet();
    slots_.clear();
    emptied_ = 0;
    unusedUnits_ = 0;
    behind_ = false;
    for (int k = 0; k < records.size; ++k)
        add(records.GetValue(k));
    trim();
}

void NumberIndex::trim() {
    if (behind_)
        return; // made afresh at the next search, then trimmed
    summaries_.shrink_to_fit();
    entries_.shrink_to_fit();
    numbers_.shrink_to_fit();
    for (EntrySet& entries : withPair_)
        entries.bits.shrink_to_fit();
    for (EntrySet& entries : withDigit_)
        entries.bits.shrink_to_fit();
    slots_.shrink_to_fit();
}

} // namespace searchcore
