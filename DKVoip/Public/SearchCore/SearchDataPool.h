// SPDX-License-Identifier: GPL-3.0-or-later
// Where the index keeps its records: side by side in blocks, in the order they were added, a
// removed record's place going to the next one added (so a record stored again takes back its
// place). A search that visits the records by id then reads memory mostly in order. Main
// thread only.
#pragma once

#include "DKVoip/Public/SearchCore/SearchData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace searchcore {

class SearchDataPool {
public:
    // An empty record.
    SearchData* take();
    // `data`, from take(), is empty again and its place free.
    void give(SearchData* data);
    // The record at `index` (SearchData::iPoolIndex) of a record taken and not given back.
    SearchData* at(uint32_t index) const { return &blocks_[index / kBlock][index % kBlock]; }
    // Indexes of records are below this.
    size_t capacity() const { return blocks_.size() * kBlock; }
    // Frees every block; no record taken may be used after.
    void clear();

private:
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<SearchData[]>> blocks_;
    size_t usedInLast_ = kBlock;
    std::vector<SearchData*> free_; // the most recently freed last
};

} // namespace searchcore
