// SPDX-License-Identifier: GPL-3.0-or-later
// The matcher's memory of the states it has already tried in one name test, so that a name of
// many multi-reading characters never costs more than its number of states. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace searchcore {

class VisitedStates {
public:
    // Forgets every state (no memory is freed or cleared).
    void clear();
    // True when `state` was not there before.
    bool insert(uint64_t state);

private:
    void grow();

    std::vector<uint64_t> keys_;
    std::vector<uint32_t> stamps_; // a slot is used when its stamp is the current one
    uint32_t stamp_ = 0;
    size_t count_ = 0;
};

} // namespace searchcore
