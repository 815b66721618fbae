// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberMask.h"

#include <algorithm>

namespace searchcore {

namespace {

constexpr unsigned kDigits = 10;
constexpr unsigned kUnitBits = 64;
constexpr unsigned kPairBits = 128;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Digits take bits 0-9, other units share bits 10-63.
unsigned unitBit(char16_t c) {
    return isDigit(c) ? c - u'0' : kDigits + c % (kUnitBits - kDigits);
}

// Pairs of digits take bits 0-99, other pairs share bits 100-127.
unsigned pairBit(char16_t first, char16_t second) {
    if (isDigit(first) && isDigit(second))
        return (first - u'0') * kDigits + (second - u'0');
    const unsigned shared = kPairBits - kDigits * kDigits;
    return kDigits * kDigits + (first * 31u + second) % shared;
}

// Runs of three units share the 64 bits.
unsigned tripleBit(char16_t first, char16_t second, char16_t third) {
    return (first * 961u + second * 31u + third) % 64;
}

} // namespace

NumberMask NumberMask::of(std::u16string_view text) {
    NumberMask mask;
    for (size_t k = 0; k < text.size(); ++k) {
        mask.units |= uint64_t{1} << unitBit(text[k]);
        if (k > 0) {
            const unsigned bit = pairBit(text[k - 1], text[k]);
            mask.pairs[bit / 64] |= uint64_t{1} << (bit % 64);
        }
        if (k > 1)
            mask.triples |= uint64_t{1} << tripleBit(text[k - 2], text[k - 1], text[k]);
    }
    return mask;
}

bool NumberMask::decides(std::u16string_view pattern) {
    return !pattern.empty() && pattern.size() <= 2 &&
           std::all_of(pattern.begin(), pattern.end(), isDigit);
}

} // namespace searchcore
