// SPDX-License-Identifier: GPL-3.0-or-later
// Room at the end of the index's lists, which an address book fills one contact at a time: a
// full list grows by an eighth, not to twice its size, so that a large book does not hold up to
// as much again unused. Any thread.
#pragma once

#include <algorithm>
#include <cstddef>

namespace searchcore {

// Room for `more` values after the ones `values` (a vector) holds.
template <class Vector> void ReserveGrowingByEighth(Vector& values, size_t more) {
    constexpr size_t kShare = 8;
    if (values.size() + more > values.capacity())
        values.reserve(values.size() + std::max(more, values.size() / kShare + 1));
}

} // namespace searchcore
