// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberIndex.h"

#include "DKVoip/Public/SearchCore/SearchData.h"

#include <bit>
#include <iterator>

namespace searchcore {

void NumberIndex::refresh(const Array<SearchData*>& records, uint64_t recordsVersion) {
    if (recordsVersion == recordsVersion_)
        return;
    summaries_.resize(records.size);
    entries_.resize(records.size);
    numbers_.clear();
    for (int k = 0; k < records.size; ++k) {
        SearchData* data = records.GetValue(k);
        data->iNumberSlot = static_cast<uint32_t>(k);
        summaries_[k] = data->iPhoneMask;
        entries_[k] = {static_cast<uint32_t>(numbers_.size()),
                       static_cast<uint32_t>(data->iPhones.size()), data->iId, data};
        numbers_ += data->iPhones;
    }
    // A pair of digits "ab" has bit 10a + b of a summary's pairs.
    for (std::vector<uint32_t>& entries : withPair_)
        entries.clear();
    for (size_t k = 0; k < summaries_.size(); ++k) {
        for (uint32_t word = 0; word < std::size(summaries_[k].pairs); ++word) {
            for (uint64_t bits = summaries_[k].pairs[word]; bits != 0; bits &= bits - 1) {
                const uint32_t pair = 64 * word + static_cast<uint32_t>(std::countr_zero(bits));
                if (pair < std::size(withPair_))
                    withPair_[pair].push_back(static_cast<uint32_t>(k));
            }
        }
    }
    recordsVersion_ = recordsVersion;
}

} // namespace searchcore
