// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/PinYinTables.h"

#include <cstring>
#include <mutex>

namespace searchcore {

const char* const PinYinCode[kSyllableCount] = {
#include "DKVoip/Public/SearchCore/PinYinCode.inc"
};

const int32_t PyCodeIndex[kLastIndexed - kFirstIndexed + 1] = {
#include "DKVoip/Public/SearchCore/PyCodeIndex.inc"
};

namespace {

// sortedRanks is written only inside the call_once, so every reader that goes through
// SortPinYinCodeIndex sees a finished table.
std::once_flag isPinYinCodeIndexSorted;
int sortedRanks[kSyllableCount];

// Binary insertion sort of the syllable indexes by text, then each index's place.
void sortRanks() {
    int order[kSyllableCount];
    // order[0, count) holds the syllable indexes sorted by text. The search finds the first place
    // whose text is greater than syllable count's, so equal texts keep their index order.
    for (int count = 0; count < kSyllableCount; ++count) {
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (std::strcmp(PinYinCode[order[middle]], PinYinCode[count]) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        // The sorted tail moves one place right, count - low entries, to free order[low].
        std::memmove(order + low + 1, order + low, (count - low) * sizeof(int));
        order[low] = count;
    }
    // This inverts the permutation: order[rank] is the syllable at a rank, and sortedRanks maps a
    // syllable back to its rank.
    for (int rank = 0; rank < kSyllableCount; ++rank)
        sortedRanks[order[rank]] = rank;
}

} // namespace

void SortPinYinCodeIndex() {
    std::call_once(isPinYinCodeIndexSorted, sortRanks);
}

const int* PinYinCodeIndexSort() {
    SortPinYinCodeIndex();
    return sortedRanks;
}

} // namespace searchcore
