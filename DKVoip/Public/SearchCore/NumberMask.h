// SPDX-License-Identifier: GPL-3.0-or-later
// A summary of a text that tells when it cannot hold a pattern: one bit per unit and one per
// pair of neighbouring units, each digit and each pair of digits with a bit of its own, other
// units sharing the rest, and for each run of three units a bit they share. A text whose summary
// lacks a bit of the pattern's cannot hold the pattern; for a pattern of one or two digits the
// summary tells exactly. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace searchcore {

struct NumberMask {
    uint64_t units = 0;
    uint64_t pairs[2] = {};
    uint64_t triples = 0;

    static NumberMask of(std::u16string_view text);
    // Whether `mayHold` answers exactly for `pattern`.
    static bool decides(std::u16string_view pattern);
    NumberMask& operator|=(const NumberMask& other) {
        units |= other.units;
        pairs[0] |= other.pairs[0];
        pairs[1] |= other.pairs[1];
        triples |= other.triples;
        return *this;
    }
    bool hasPairs() const { return (pairs[0] | pairs[1]) != 0; }
    // mayHold() for a pattern without pairs (one unit).
    bool mayHoldUnits(const NumberMask& pattern) const {
        return (units & pattern.units) == pattern.units;
    }
    // False when a text of this summary cannot hold a text of `pattern`'s.
    bool mayHold(const NumberMask& pattern) const {
        return (units & pattern.units) == pattern.units &&
               (pairs[0] & pattern.pairs[0]) == pattern.pairs[0] &&
               (pairs[1] & pattern.pairs[1]) == pattern.pairs[1] &&
               (triples & pattern.triples) == pattern.triples;
    }
};

} // namespace searchcore
