// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/VisitedStates.h"

#include <algorithm>

namespace searchcore {

namespace {

// The first table size; grow doubles from it, so the slot count stays a power of two and slotOf
// can mask with slots minus one instead of dividing.
constexpr size_t kInitialSlots = 256;

// Multiplies the state by a fixed odd constant, keeps the bits from 32 upward and masks them to
// the slot range.
size_t slotOf(uint64_t state, size_t mask) {
    return static_cast<size_t>((state * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

// Bumping the stamp frees every slot in one step. A fresh table's slots carry stamp 0, which is
// why stamp 0 is never the current one.
void VisitedStates::clear() {
    count_ = 0;
    if (++stamp_ == 0) { // wrapped: every old stamp would look current
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
}

bool VisitedStates::insert(uint64_t state) {
    // Keeps at most half the slots in use, so probing always meets a free slot or the state
    // itself: with 256 slots the 129th insert grows first. The first insert finds no table and
    // grows, which also sets stamp_ to 1.
    if ((count_ + 1) * 2 > keys_.size())
        grow();
    const size_t mask = keys_.size() - 1;
    for (size_t slot = slotOf(state, mask);; slot = (slot + 1) & mask) {
        if (stamps_[slot] != stamp_) {
            stamps_[slot] = stamp_;
            keys_[slot] = state;
            ++count_;
            return true;
        }
        if (keys_[slot] == state)
            return false;
    }
}

// Copies out the keys with the current stamp, doubles the table (256 at least) with every stamp 0,
// and inserts them again; they fill at most a quarter of it, so those inserts never grow again.
void VisitedStates::grow() {
    std::vector<uint64_t> live;
    live.reserve(count_);
    for (size_t slot = 0; slot < keys_.size(); ++slot) {
        if (stamps_[slot] == stamp_)
            live.push_back(keys_[slot]);
    }
    const size_t slots = std::max(kInitialSlots, keys_.size() * 2);
    keys_.assign(slots, 0);
    stamps_.assign(slots, 0);
    stamp_ = 1;
    count_ = 0;
    for (const uint64_t state : live)
        insert(state);
}

} // namespace searchcore
