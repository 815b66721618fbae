// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchData.h"

namespace searchcore {

SearchData* Text2SearchData(int id, std::u16string_view text) {
    auto* data = new SearchData;
    data->iId = id;
    data->iName.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit != u' ')
            data->iName.push_back(unit);
    }
    data->iNameLen = static_cast<int>(data->iName.size());
    return data;
}

void FreeSearchData(SearchData* data) {
    delete data;
}

} // namespace searchcore
