// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed reading tables: the 406 syllables, the first reading of every character from
// U+4E00 to U+9FFF and the syllables' alphabetical ranks. Used on the main thread; constant,
// so safe from any thread.
#pragma once

#include <array>
#include <cstdint>

namespace searchcore {

constexpr int kSyllableCount = 406;
constexpr int kEmptySyllable = 393;
constexpr char16_t kFirstIndexed = 0x4E00;
constexpr char16_t kLastIndexed = 0x9FFF;

// Lower-case syllable texts, at most 6 letters; the order is fixed, not alphabetical.
extern const char* const PinYinCode[kSyllableCount];
// 1 + the syllable index of the first reading of U+4E00 + i, 0 for none.
extern const int32_t PyCodeIndex[kLastIndexed - kFirstIndexed + 1];
// Entry i is i: the one-element reading list of a character with a single reading.
inline constexpr std::array<int, kSyllableCount> PinYinNum = [] {
    std::array<int, kSyllableCount> values{};
    for (int i = 0; i < kSyllableCount; ++i)
        values[i] = i;
    return values;
}();

// Entry i is the rank of syllable i in byte-wise order of the texts ("" 0, "a" 1, "zuo" 405).
// Sorted on first use, once per process.
const int* PinYinCodeIndexSort();
void SortPinYinCodeIndex();

} // namespace searchcore
