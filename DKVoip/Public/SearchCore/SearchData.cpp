// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchData.h"

#include <algorithm>

namespace searchcore {

// The record is owned by the caller and is released with FreeSearchData.
SearchData* Text2SearchData(int id, std::u16string_view text) {
    auto* data = new SearchData;
    SetSearchDataName(*data, id, text);
    return data;
}

// Only U+0020 is dropped, and iNameLen counts the UTF-16 units kept: "Li Ming" becomes "LiMing",
// 6. The reserve is for the longest case, with no blanks.
void SetSearchDataName(SearchData& data, int id, std::u16string_view text) {
    data.iId = id;
    data.iName.clear();
    data.iName.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit != u' ')
            data.iName.push_back(unit);
    }
    data.iNameLen = static_cast<int>(data.iName.size());
}

// Up to kShortName codes go into the inline array, more into iLongCodes. iLongCodes is cleared
// first so that codes() picks the inline array. codes() reads min(iNameLen, 4) inline codes, so
// the name must be set before the codes.
void SearchData::setCodes(std::span<const WordCode> codes) {
    iLongCodes.clear();
    if (codes.size() <= kShortName)
        std::copy(codes.begin(), codes.end(), iShortCodes);
    else
        iLongCodes.assign(codes.begin(), codes.end());
}

void FreeSearchData(SearchData* data) {
    delete data;
}

} // namespace searchcore
