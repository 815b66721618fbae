// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchDataPool.h"

namespace searchcore {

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
    return &blocks_.back()[usedInLast_++];
}

void SearchDataPool::give(SearchData* data) {
    *data = SearchData();
    free_.push_back(data);
}

void SearchDataPool::clear() {
    blocks_.clear();
    free_.clear();
    usedInLast_ = kBlock;
}

} // namespace searchcore
