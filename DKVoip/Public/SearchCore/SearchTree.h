// SPDX-License-Identifier: GPL-3.0-or-later
// The search index: the contacts sorted by id, 38 candidate lists, the results kept per first
// key, the number index, the current query, the last match trace, the match function, the data
// file's readings and the matcher's scratch space. Main thread only.
#pragma once

#include "DKVoip/Public/SearchCore/Array.h"
#include "DKVoip/Public/SearchCore/FirstKeyLists.h"
#include "DKVoip/Public/SearchCore/FirstKeyResults.h"
#include "DKVoip/Public/SearchCore/FoldTable.h"
#include "DKVoip/Public/SearchCore/LastSearch.h"
#include "DKVoip/Public/SearchCore/MultiPYinWord.h"
#include "DKVoip/Public/SearchCore/NumberIndex.h"
#include "DKVoip/Public/SearchCore/SearchData.h"
#include "DKVoip/Public/SearchCore/SearchDataPool.h"
#include "DKVoip/Public/SearchCore/SearchPos.h"
#include "DKVoip/Public/SearchCore/SortOrdinals.h"
#include "DKVoip/Public/SearchCore/TypedLevels.h"
#include "DKVoip/Public/SearchCore/VisitedStates.h"
#include "DKVoip/Public/SearchCore/WordCode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace searchcore {

// Candidate lists: 0-25 letters, 26-35 digits, 36 other characters, 37 every contact.
constexpr int kDigitList = 26;
constexpr int kOtherList = 36;
constexpr int kAllList = 37;
constexpr int kListCount = 38;

struct SearchTree;
void SearchTreeInit(SearchTree* tree);

struct SearchTree {
    SearchTree() { SearchTreeInit(this); }
    ~SearchTree();
    SearchTree(const SearchTree&) = delete;
    SearchTree& operator=(const SearchTree&) = delete;

    SearchDataPool iRecords;            // where the records are
    Array<SearchData*> SearchDataArray; // the records, sorted by id
    std::vector<int> iRecordIds;        // their ids in the same order, found without the records
    Array<SearchData*> iCachedHits[kListCount];
    std::unique_ptr<SearchData> iCurSeachData; // the last query without blanks
    Array<int> iMatchTrace;                    // SearchPos::iPos values, last match first
    std::u16string iMatchFunc;                 // unit k replaces letter "a" + k; empty: none
    FoldTable iFolded = {};   // units below 0x80 with letters folded and the function applied
    uint64_t iGeneration = 0; // changes with every change of records, function or readings
    LastSearch iLastSearch;
    SearchScratch iSearchScratch;
    TypedLevels iTypedLevels;
    FirstKeyResults iFirstKeys;
    NumberIndex iNumberIndex;
    FirstKeyLists iFirstKeyLists;
    // Changes with every change of records or readings.
    uint64_t iRecordsVersion = 0;
    SortOrdinals iSortOrdinals; // the records in sort-key order

    // Characters with several readings, from the data file; kept by FreeSearchTree.
    Array<MultiPYinWord*> iMultiPyCodeSorted;
    bool iIsMultiPYinWordsLoaded = false;
    std::vector<const MultiPYinWord*> iMultiByCharacter; // the same, by U+4E00 ... U+9FFF

    // Matcher scratch, grown as needed: position pool (blocks of 126), stack, KMP table.
    std::vector<std::unique_ptr<SearchPos[]>> searchPosMallocArray;
    int searchPosMallocSize = 0;
    std::vector<const SearchPos*> searchPosPtrArray;
    std::vector<int> iKmpBuf;
    std::u16string iKmpPattern;        // the pattern iKmpBuf was made for
    std::vector<WordCode> iNameCodes;  // readings of the name being tested
    std::vector<WordCode> iQueryCodes; // readings of the query's characters
    std::u16string iQueryCodesText;    // the query iQueryCodes were made for
    VisitedStates iVisited;            // states already tried in the current name test
};

// Frees the records, lists, query, trace, function and scratch; the data file's table stays.
void FreeSearchTree(SearchTree* tree);

// Adds a record unless the id is indexed; `phones` is the joined number text.
void Tree_AddData(SearchTree* tree, int id, std::u16string_view name, std::u16string_view phones);
void Tree_ReplaceData(SearchTree* tree, int id, std::u16string_view name,
                      std::u16string_view phones);
void Tree_DeleteData(SearchTree* tree, int id);
// An empty text removes the match function.
void Tree_SetMatchFunction(SearchTree* tree, std::u16string_view function);

// Index of `id` in a list sorted by id, or where it would go (`found` false).
int FindSearchDataIndex(const Array<SearchData*>& list, int id, bool* found);
// The same in the tree's records (SearchDataArray), reading only their ids.
int FindRecordIndex(const SearchTree& tree, int id, bool* found);
// The record of `id`, or none.
const SearchData* FindRecord(const SearchTree& tree, int id);
void AddToCachedHit(SearchTree* tree, SearchData* data);
void AddToCachedHitSingle(Array<SearchData*>& list, SearchData* data);

// Remakes every record's readings, sort key and place in sort-key order after the readings
// changed.
void RefreshRecordReadings(SearchTree* tree);

// The readings of one character (full-width forms folded, data-file entries first).
WordCode Word2Code(const SearchTree& tree, char16_t c);
// Candidate list of a character without readings: letters 0-25, digits 26-35, else 36.
int IndexKey(char16_t word);

} // namespace searchcore
