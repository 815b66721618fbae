// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/SearchTree.h"

#include "DKVoip/Public/SearchCore/MultiPYinWords.h"
#include "DKVoip/Public/SearchCore/NumberMatch.h"
#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchMatcher.h"
#include "DKVoip/Public/SearchCore/SearchSort.h"

#include <algorithm>
#include <vector>

namespace searchcore {

namespace {

// Only this many units of the match function are used: units past the 26th are ignored, and
// letters past a shorter function's end stay folded only.
constexpr size_t kFunctionLetters = 26;

// What the matcher reads of a record's name, made once per name and readings.
void storeReadings(const SearchTree& tree, SearchData& data) {
    std::vector<WordCode> codes;
    LoadCodes(tree, data.iName, codes);
    data.setCodes(codes);
    data.iSortKey = getSortString(tree, data);
}

} // namespace

// Fills every table entry: 'A'-'Z' first fold to 'a'-'z', then letter 'a' + k becomes unit k of
// the function; e.g. with function u"xyz", 'B' becomes 'b', then 'y', while 'd' stays 'd'.
void MakeFoldTable(std::u16string_view function, FoldTable& folded) {
    for (char16_t c = 0; c < std::size(folded); ++c) {
        char16_t unit = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        if (unit >= u'a' && unit <= u'z') {
            const size_t k = unit - u'a';
            if (k < std::min(kFunctionLetters, function.size()))
                unit = function[k];
        }
        folded[c] = unit;
    }
}

// FreeSearchTree keeps the multi-reading words, so the destructor releases them after it.
SearchTree::~SearchTree() {
    FreeSearchTree(this);
    ReleaseMultiPYinWords(this);
}

void SearchTreeInit(SearchTree* tree) {
    tree->SearchDataArray.ArrayInit();
    tree->iRecordIds.clear();
    for (auto& list : tree->iCachedHits)
        list.ArrayInit();
    tree->iMatchTrace.ArrayInit();
    tree->iCurSeachData.reset();
    tree->iMatchFunc.clear();
    MakeFoldTable(tree->iMatchFunc, tree->iFolded);
    tree->iLastSearch = LastSearch();
    tree->iSearchScratch = SearchScratch();
    tree->iTypedLevels.clear();
    tree->iFirstKeys.clear();
    tree->iNumberIndex = NumberIndex();
    tree->iFirstKeyLists.clear();
    tree->iSortOrdinals.clear();
    // Both counters grow rather than restart, so a value saved before the reset never equals one
    // after it.
    ++tree->iGeneration;
    ++tree->iRecordsVersion;
    // The position pool is emptied; records from GetSearchPos are not valid after this.
    tree->searchPosMallocArray.clear();
    tree->searchPosMallocSize = 0;
    tree->searchPosPtrArray.clear();
    tree->iKmpBuf.clear();
    tree->iKmpPattern.clear();
    tree->iNameCodes.clear();
    tree->iQueryCodes.clear();
    tree->iQueryCodesText.clear();
    SortPinYinCodeIndex();
}

// The records go first; SearchTreeInit then empties the lists that pointed at them.
void FreeSearchTree(SearchTree* tree) {
    tree->iRecords.clear();
    SearchTreeInit(tree);
}

int FindSearchDataIndex(const Array<SearchData*>& list, int id, bool* found) {
    return FindSorted(
        list, id, [](const SearchData* data) { return data->iId; }, found);
}

// iRecordIds runs parallel to SearchDataArray, so the index found, or the insertion point when
// `found` is false, serves both.
int FindRecordIndex(const SearchTree& tree, int id, bool* found) {
    const auto at = std::lower_bound(tree.iRecordIds.begin(), tree.iRecordIds.end(), id);
    *found = at != tree.iRecordIds.end() && *at == id;
    return static_cast<int>(at - tree.iRecordIds.begin());
}

const SearchData* FindRecord(const SearchTree& tree, int id) {
    bool found = false;
    const int index = FindRecordIndex(tree, id, &found);
    return found ? tree.SearchDataArray.GetValue(index) : nullptr;
}

// A name holding the same initial twice is listed only once, since an id already present is not
// inserted again.
void AddToCachedHitSingle(Array<SearchData*>& list, SearchData* data) {
    bool found = false;
    const int index = FindSearchDataIndex(list, data->iId, &found);
    if (!found)
        list.Insert(data, index);
}

// Every record goes into the all-contacts list; a character without readings goes under IndexKey,
// and one with several readings goes under each reading's first letter, so a polyphonic character
// can be found by any of its initials.
void AddToCachedHit(SearchTree* tree, SearchData* data) {
    AddToCachedHitSingle(tree->iCachedHits[kAllList], data);
    for (const char16_t c : data->iName) {
        const WordCode code = Word2Code(*tree, c);
        if (!code.hasReadings()) {
            AddToCachedHitSingle(tree->iCachedHits[IndexKey(code.iWord)], data);
            continue;
        }
        for (int j = 0; j < code.iCodeNum; ++j)
            AddToCachedHitSingle(tree->iCachedHits[PinYinCode[code.iCodes[j]][0] - 'a'], data);
    }
}

void Tree_AddData(SearchTree* tree, int id, std::u16string_view name, std::u16string_view phones) {
    bool found = false;
    const int index = FindRecordIndex(*tree, id, &found);
    // An id already indexed is left unchanged; Tree_ReplaceData is the way to change a record.
    if (found)
        return;
    SearchData* data = tree->iRecords.take();
    SetSearchDataName(*data, id, name);
    data->iPhones = phones;
    storeReadings(*tree, *data);
    // storeReadings must run first, because SortOrdinals places the record by its iSortKey.
    tree->iSortOrdinals.add(data);
    tree->SearchDataArray.Insert(data, index);
    // Inserted at the same index as in SearchDataArray to keep both in step.
    tree->iRecordIds.insert(tree->iRecordIds.begin() + index, id);
    AddToCachedHit(tree, data);
    tree->iNumberIndex.add(data);
    tree->iFirstKeyLists.add(*tree, *data);
    // A changed generation makes Tree_SearchRanked stop narrowing from the last search.
    ++tree->iGeneration;
    ++tree->iRecordsVersion;
}

void Tree_DeleteData(SearchTree* tree, int id) {
    bool found = false;
    const int index = FindRecordIndex(*tree, id, &found);
    if (!found)
        return;
    // Every list drops the record before the pool takes it back, since the lists hold pointers to
    // it.
    for (auto& list : tree->iCachedHits) {
        bool listed = false;
        const int at = FindSearchDataIndex(list, id, &listed);
        if (listed)
            list.Remove(at);
    }
    tree->iFirstKeyLists.remove(*tree, *tree->SearchDataArray.GetValue(index));
    tree->iSortOrdinals.remove(tree->SearchDataArray.GetValue(index));
    tree->iNumberIndex.remove(tree->SearchDataArray.GetValue(index));
    // The record is given back only after each index has removed it, while its fields can still be
    // read.
    tree->iRecords.give(tree->SearchDataArray.GetValue(index));
    tree->SearchDataArray.Remove(index);
    tree->iRecordIds.erase(tree->iRecordIds.begin() + index);
    ++tree->iGeneration;
    ++tree->iRecordsVersion;
}

void Tree_ReplaceData(SearchTree* tree, int id, std::u16string_view name,
                      std::u16string_view phones) {
    // The id stays the same, but the pool may hand out a different record for it.
    Tree_DeleteData(tree, id);
    Tree_AddData(tree, id, name, phones);
}

void Tree_SetMatchFunction(SearchTree* tree, std::u16string_view function) {
    tree->iMatchFunc = function;
    MakeFoldTable(tree->iMatchFunc, tree->iFolded);
    // Only the generation changes: the records' readings and sort keys do not depend on the
    // function.
    ++tree->iGeneration;
}

// Sort keys change with the readings, so both orderings are emptied and rebuilt after every
// record's key is remade.
void RefreshRecordReadings(SearchTree* tree) {
    tree->iFirstKeyLists.clear();
    tree->iSortOrdinals.clear();
    for (int k = 0; k < tree->SearchDataArray.size; ++k) {
        SearchData* data = tree->SearchDataArray.GetValue(k);
        storeReadings(*tree, *data);
        tree->iSortOrdinals.add(data);
    }
    tree->iFirstKeyLists.prepare(*tree);
    ++tree->iRecordsVersion;
}

WordCode Word2Code(const SearchTree& tree, char16_t c) {
    WordCode code;
    code.iWord = c;
    // Units 0xFF00-0xFFFF: a low byte of 0x21 or more is shifted by 0x40, e.g. U+FF21 becomes
    // U+0061; a smaller low byte keeps the unit; either way there are no readings.
    if ((c & 0xFF00) == 0xFF00) {
        if ((c & 0xFF) >= 0x21)
            code.iWord = static_cast<char16_t>((c & 0xFF) + 0x40);
        return code;
    }
    if (c < kFirstIndexed || c > kLastIndexed)
        return code;
    const int entry = PyCodeIndex[c - kFirstIndexed];
    // An entry below 1 means no reading; entry k uses PinYinNum[k - 1].
    if (entry < 1)
        return code;
    // Entries from the data file take precedence over the built-in single reading.
    if (const MultiPYinWord* multi = FindIndexInMultiPYin(tree, c)) {
        code.iCodeNum = multi->iCodeNum;
        code.iCodes = multi->iCodes;
    } else {
        code.iCodeNum = 1;
        code.iCodes = &PinYinNum[entry - 1];
    }
    return code;
}

// Upper and lower case share a list: 'A' and 'a' both give 0.
int IndexKey(char16_t word) {
    if (word >= u'a' && word <= u'z')
        return word - u'a';
    if (word >= u'A' && word <= u'Z')
        return word - u'A';
    if (word >= u'0' && word <= u'9')
        return kDigitList + (word - u'0');
    return kOtherList;
}

} // namespace searchcore
