// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/NumberIndex.h"

#include "DKVoip/Public/SearchCore/SearchData.h"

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
    recordsVersion_ = recordsVersion;
}

} // namespace searchcore
