// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchDataPool.h"

namespace searchcore {

// The most recently freed record is reused first, keeping its iPoolIndex. usedInLast_ starts at
// kBlock, so the first take allocates a block.
SearchData* SearchDataPool::take() {
    if (!free_.empty()) {
        SearchData* data = free_.back();
        free_.pop_back();
        return data;
    }
    if (usedInLast_ == kBlock) {
        blocks_.push_back(std::make_unique<SearchData[]>(kBlock));
        usedInLast_ = 0;
    }
    SearchData* data = &blocks_.back()[usedInLast_];
    // The index is block * 256 + slot: slot 3 of the second block is 259.
    data->iPoolIndex = static_cast<uint32_t>((blocks_.size() - 1) * kBlock + usedInLast_++);
    return data;
}

// The record goes back to its defaults, but the saved iPoolIndex is restored, so at() still finds
// it.
void SearchDataPool::give(SearchData* data) {
    const uint32_t index = data->iPoolIndex;
    *data = SearchData();
    data->iPoolIndex = index;
    free_.push_back(data);
}

void SearchDataPool::clear() {
    blocks_.clear();
    free_.clear();
    // Setting usedInLast_ to kBlock makes the next take allocate a fresh block.
    usedInLast_ = kBlock;
}

} // namespace searchcore
