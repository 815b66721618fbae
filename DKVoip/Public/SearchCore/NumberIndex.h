// SPDX-License-Identifier: GPL-3.0-or-later
// Every contact's number summary in one list by id, remade when the records change: a number
// search over the whole book scans this short list instead of visiting every record. Main
// thread only.
#pragma once

#include "DKVoip/Public/SearchCore/Array.h"
#include "DKVoip/Public/SearchCore/NumberMask.h"

#include <cstdint>
#include <vector>

namespace searchcore {

struct SearchData;

struct NumberEntry {
    NumberMask mask;
    const SearchData* data = nullptr;
};

class NumberIndex {
public:
    // Remakes the list from `records` (by id) unless it was made for `recordsVersion`.
    void refresh(const Array<SearchData*>& records, uint64_t recordsVersion);
    const std::vector<NumberEntry>& entries() const { return entries_; }
    size_t memoryUsed() const { return entries_.capacity() * sizeof(NumberEntry); }

private:
    uint64_t recordsVersion_ = 0;
    std::vector<NumberEntry> entries_;
};

} // namespace searchcore
