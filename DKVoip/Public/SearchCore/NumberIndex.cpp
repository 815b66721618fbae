// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberIndex.h"

#include "DKVoip/Public/SearchCore/SearchData.h"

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
        for (uint32_t pair = 0; pair < std::size(withPair_); ++pair) {
            if (summaries_[k].pairs[pair / 64] >> (pair % 64) & 1)
                withPair_[pair].push_back(static_cast<uint32_t>(k));
        }
    }
    recordsVersion_ = recordsVersion;
}

} // namespace searchcore
