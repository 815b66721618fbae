// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/TreeSearch.h"

#include "DKVoip/Public/SearchCore/NumberMatch.h"
#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchMatcher.h"
#include "DKVoip/Public/SearchCore/SearchSort.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace searchcore {

namespace {

constexpr int kClamp = 255;

const SearchData* findRecord(const SearchTree& tree, int id) {
    bool found = false;
    const int index = FindSearchDataIndex(tree.SearchDataArray, id, &found);
    return found ? tree.SearchDataArray.GetValue(index) : nullptr;
}

using Records = std::vector<const SearchData*>;

bool byId(const SearchData* a, const SearchData* b) {
    return a->iId < b->iId;
}

Records listed(const Array<SearchData*>& list) {
    Records records(list.size);
    for (int k = 0; k < list.size; ++k)
        records[k] = list.GetValue(k);
    return records;
}

// The given ids that are indexed, the last search's hits when the query only grew, else the
// list of the first typed character (every contact for an empty query).
Records nameCandidates(const SearchTree& tree, const SearchData& current,
                       const std::vector<int>* candidates, bool narrows) {
    if (candidates) {
        Records records;
        for (const int id : *candidates) {
            if (const SearchData* data = findRecord(tree, id))
                records.push_back(data);
        }
        return records;
    }
    if (narrows)
        return tree.iLastSearch.nameHits;
    return listed(current.iNameLen > 0 ? SearchCachedHit(tree, current.iName[0])
                                       : tree.iCachedHits[kAllList]);
}

// Contacts (by id) whose numbers hold the number query and that are not name hits.
Records searchNumbers(SearchTree* tree, const std::u16string& numberQuery,
                      const Records& candidates, const Records& nameHits) {
    Records found;
    for (const SearchData* data : candidates) {
        if (data->iPhones.size() < numberQuery.size() ||
            std::binary_search(nameHits.begin(), nameHits.end(), data, byId))
            continue;
        if (IsMatchByKmp(tree, data->iPhones, numberQuery, nullptr))
            found.push_back(data);
    }
    return found;
}

void rank(const SearchTree& tree, std::vector<SearchSort>& hits, Array<int>* nameResults) {
    // Sorting indexes lets the comparison build sort keys in the hits themselves.
    std::vector<int> order(hits.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return SearchSortCmp(tree, hits[a], hits[b]) < 0; });
    for (const int index : order)
        nameResults->Append(hits[index].iData->iId);
}

} // namespace

void Tree_Search(SearchTree* tree, std::u16string_view query, const std::vector<int>* candidates,
                 Array<int>* nameResults, Array<int>* phoneResults) {
    tree->iCurSeachData.reset(Text2SearchData(0, query));
    const SearchData& current = *tree->iCurSeachData;
    LastSearch& last = tree->iLastSearch;
    const bool narrows = !candidates && last.valid && last.generation == tree->iGeneration &&
                         !last.query.empty() && current.iName.starts_with(last.query);
    last.valid = false;
    if (!query.empty() && current.iNameLen == 0)
        return;

    std::vector<SearchSort> hits;
    Records nameHits;
    for (const SearchData* data : nameCandidates(*tree, current, candidates, narrows)) {
        SearchSort hit;
        hit.iData = data;
        if (current.iNameLen > 0) {
            const HitResult result = IsHit(tree, *data, current, false);
            if (!result.hit)
                continue;
            hit.iStart = std::min(result.first, kClamp);
            hit.iEnd = std::min(result.last, kClamp);
            hit.iFullSpell = result.full;
            hit.iWholeName = result.whole;
        }
        hits.push_back(std::move(hit));
        nameHits.push_back(data);
    }
    if (candidates)
        std::sort(nameHits.begin(), nameHits.end(), byId);

    std::u16string numberQuery;
    Records numberHits;
    if (phoneResults) {
        numberQuery = NumberQuery(*tree, query);
        Records numbered;
        if (narrows && last.numbers && numberQuery.starts_with(last.numberQuery)) {
            std::merge(last.nameHits.begin(), last.nameHits.end(), last.numberHits.begin(),
                       last.numberHits.end(), std::back_inserter(numbered), byId);
        } else {
            numbered = listed(tree->iCachedHits[kAllList]);
        }
        numberHits = searchNumbers(tree, numberQuery, numbered, nameHits);
        for (const SearchData* data : numberHits)
            phoneResults->Append(data->iId);
    }
    rank(*tree, hits, nameResults);

    if (!candidates) {
        last = {true,
                tree->iGeneration,
                current.iName,
                std::move(nameHits),
                phoneResults != nullptr,
                std::move(numberQuery),
                std::move(numberHits)};
    }
}

int Tree_GetPinYin(SearchTree* tree, int id, std::u16string& pinYin, std::vector<int>& matchPos) {
    pinYin.clear();
    matchPos.clear();
    const SearchData* data = findRecord(*tree, id);
    if (!data)
        return 0;
    const SearchData* query = tree->iCurSeachData.get();
    const bool traced = query && query->iNameLen > 0 && IsHit(tree, *data, *query, true).hit;
    // The trace holds the last matched character first; walk it from its end.
    int next = traced ? tree->iMatchTrace.size - 1 : -1;
    const auto nextOn = [&](int character) {
        return next >= 0 && SearchPos{tree->iMatchTrace.GetValue(next)}.character() == character;
    };
    for (int i = 0; i < data->iNameLen; ++i) {
        const WordCode wc = Word2Code(*tree, data->iName[i]);
        if (!wc.hasReadings()) {
            if (nextOn(i))
                matchPos.push_back(static_cast<int>(pinYin.size()));
            while (nextOn(i))
                --next;
            pinYin.push_back(wc.iWord);
            continue;
        }
        int reading = 0;
        for (; nextOn(i); --next) {
            const SearchPos pos{tree->iMatchTrace.GetValue(next)};
            if (pos.reading() < wc.iCodeNum) {
                matchPos.push_back(static_cast<int>(pinYin.size()) + pos.letter());
                reading = pos.reading();
            }
        }
        for (const char* letter = PinYinCode[wc.iCodes[reading]]; *letter; ++letter)
            pinYin.push_back(static_cast<char16_t>(*letter));
    }
    return 1;
}

int Tree_GetPhoneNum(SearchTree* tree, int id, std::u16string& phones, std::vector<int>& matchPos) {
    phones.clear();
    matchPos.clear();
    const SearchData* data = findRecord(*tree, id);
    if (!data)
        return 0;
    phones = data->iPhones;
    const SearchData* query = tree->iCurSeachData.get();
    if (query)
        IsMatchByKmp(tree, phones, NumberQuery(*tree, query->iName), &matchPos);
    return 1;
}

} // namespace searchcore
