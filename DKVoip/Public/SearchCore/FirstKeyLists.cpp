// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/FirstKeyLists.h"

#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/RankedHits.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"
#include "DKVoip/Public/SearchCore/SlowGrowth.h"
#include "DKVoip/Public/SearchCore/TypedMatch.h"

#include <algorithm>

namespace searchcore {

namespace {

char16_t keyOf(size_t index) {
    return index < 26 ? static_cast<char16_t>(u'a' + index)
                      : static_cast<char16_t>(u'0' + (index - 26));
}

size_t indexOf(char16_t typed) {
    return typed >= u'a' && typed <= u'z' ? typed - u'a' : 26 + (typed - u'0');
}

// The candidate lists (SearchTree::iCachedHits) that hold a record, one bit each.
uint64_t candidateLists(const SearchData& data) {
    uint64_t lists = uint64_t{1} << kAllList;
    for (const WordCode& wc : data.codes()) {
        if (!wc.hasReadings()) {
            lists |= uint64_t{1} << IndexKey(wc.iWord);
            continue;
        }
        for (int j = 0; j < wc.iCodeNum; ++j)
            lists |= uint64_t{1} << (PinYinCode[wc.iCodes[j]][0] - 'a');
    }
    return lists;
}

} // namespace

bool FirstKeyLists::covers(const SearchTree& tree, char16_t typed) {
    return (typed >= u'0' && typed <= u'9') ||
           (tree.iMatchFunc.empty() && typed >= u'a' && typed <= u'z');
}

// Calls `visit(key index, entry)` for each list `data` belongs in: the keys whose candidate
// list holds it (SearchCachedHit) and that match its name.
template <class Visit>
void FirstKeyLists::visitHits(const Function& function, const SearchData& data, Visit&& visit) {
    // A key matches only a name with a character or a reading's first letter folded as it is.
    char16_t firstLetters[2 * SearchData::kShortName];
    size_t letterCount = 0;
    bool manyLetters = false;
    for (const WordCode& wc : data.codes()) {
        for (int j = 0; j < std::max(1, wc.iCodeNum); ++j) {
            const char16_t letter =
                wc.hasReadings() ? static_cast<char16_t>(PinYinCode[wc.iCodes[j]][0]) : wc.iWord;
            if (letterCount == std::size(firstLetters))
                manyLetters = true;
            else
                firstLetters[letterCount++] = FoldLetter(function.folded, letter);
        }
    }
    const auto mayMatch = [&](char16_t folded) {
        return manyLetters || std::find(firstLetters, firstLetters + letterCount, folded) !=
                                  firstLetters + letterCount;
    };
    const uint64_t lists = candidateLists(data);
    const bool everyDigit = !function.text.empty();
    for (size_t k = everyDigit ? 26 : 0; k < kKeys; ++k) {
        const char16_t typed = keyOf(k);
        const bool candidate = (everyDigit && k >= 26) || (lists >> IndexKey(typed) & 1) != 0;
        if (!candidate || !mayMatch(FoldLetter(function.folded, typed)))
            continue;
        TypedHit hit;
        uint32_t secondKeys = 0;
        if (!FirstKeyHit(function.folded, data, typed, hit, [&](int character, int reading) {
                secondKeys |= SecondKeysAfter(function.folded, data.codes(), character, reading);
            }))
            continue;
        const uint64_t rankKey =
            RankedHits::rankKey(hit.full, hit.whole, hit.first, hit.last, data.iSortOrdinal);
        visit(k, Entry{rankKey, data.iPoolIndex, secondKeys});
    }
}

void FirstKeyLists::setId(const SearchData& data) {
    if (ids_.size() <= data.iPoolIndex)
        ids_.resize(data.iPoolIndex + 1);
    ids_[data.iPoolIndex] = data.iId;
}

void FirstKeyLists::make(const SearchTree& tree, Function& function) const {
    for (int k = 0; k < tree.SearchDataArray.size; ++k) {
        const SearchData& data = *tree.SearchDataArray.GetValue(k);
        visitHits(function, data,
                  [&](size_t key, const Entry& entry) { function.keys[key].push_back(entry); });
    }
    for (std::vector<Entry>& entries : function.keys) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.rankKey < b.rankKey; });
        entries.shrink_to_fit();
    }
    function.renumberings = tree.iSortOrdinals.renumberings();
    function.made = true;
    function.changes = 0;
}

void FirstKeyLists::unmake(Function& function) {
    for (std::vector<Entry>& entries : function.keys)
        std::vector<Entry>().swap(entries);
    function.made = false;
    function.changes = 0;
}

bool FirstKeyLists::follows(Function& function) {
    if (!function.made)
        return false;
    if (++function.changes <= kChangesKept)
        return true;
    unmake(function);
    return false;
}

void FirstKeyLists::keep(std::u16string_view text) {
    auto at = std::find_if(functions_.begin(), functions_.end(),
                           [&](const Function& function) { return function.text == text; });
    if (at == functions_.end()) {
        at = functions_.emplace(functions_.end());
        at->text = text;
        MakeFoldTable(at->text, at->folded);
    }
    at->kept = true;
}

void FirstKeyLists::prepare(const SearchTree& tree) {
    for (Function& function : functions_) {
        if (!function.kept)
            continue;
        if (function.made)
            function.changes = 0;
        else
            make(tree, function);
    }
}

void FirstKeyLists::dropOldestOther() {
    for (auto at = functions_.end(); at != functions_.begin();) {
        if (!(--at)->kept) {
            functions_.erase(at);
            return;
        }
    }
}

void FirstKeyLists::clear() {
    functions_.remove_if([](const Function& function) { return !function.kept; });
    for (Function& function : functions_)
        unmake(function);
}

// Rank keys hold the records' sort places: numbered afresh, in the same order, they are read
// again.
void FirstKeyLists::follow(const SearchTree& tree, Function& function) const {
    if (function.renumberings == tree.iSortOrdinals.renumberings())
        return;
    for (std::vector<Entry>& entries : function.keys) {
        for (Entry& entry : entries) {
            entry.rankKey = entry.rankKey >> SortOrdinals::kBits << SortOrdinals::kBits |
                            tree.iRecords.at(entry.record)->iSortOrdinal;
        }
    }
    function.renumberings = tree.iSortOrdinals.renumberings();
}

const std::vector<FirstKeyLists::Entry>& FirstKeyLists::ranked(const SearchTree& tree,
                                                               char16_t typed) {
    auto at = std::find_if(functions_.begin(), functions_.end(), [&](const Function& function) {
        return function.text == tree.iMatchFunc;
    });
    if (at == functions_.end()) {
        const auto others = std::count_if(functions_.begin(), functions_.end(),
                                          [](const Function& function) { return !function.kept; });
        if (static_cast<size_t>(others) == kOtherFunctions)
            dropOldestOther();
        Function& function = functions_.emplace_front();
        function.text = tree.iMatchFunc;
        MakeFoldTable(function.text, function.folded);
    } else {
        functions_.splice(functions_.begin(), functions_, at);
    }
    // The changes made so far were not one run of a load.
    for (Function& any : functions_)
        any.changes = 0;
    Function& function = functions_.front();
    if (function.made)
        follow(tree, function);
    else
        make(tree, function);
    return function.keys[indexOf(typed)];
}

template <typename Visit>
void FirstKeyLists::visitFollowedHits(const SearchTree& tree, const SearchData& data,
                                      Visit&& visit) {
    for (Function& function : functions_) {
        if (!follows(function))
            continue;
        follow(tree, function);
        visitHits(function, data,
                  [&](size_t key, const Entry& entry) { visit(function.keys[key], entry); });
    }
}

void FirstKeyLists::add(const SearchTree& tree, const SearchData& data) {
    setId(data);
    visitFollowedHits(tree, data, [&](std::vector<Entry>& entries, const Entry& entry) {
        auto at = std::upper_bound(
            entries.begin(), entries.end(), entry.rankKey,
            [](uint64_t value, const Entry& listed) { return value < listed.rankKey; });
        const auto place = at - entries.begin();
        ReserveGrowingByEighth(entries, 1);
        at = entries.begin() + place;
        entries.insert(at, entry);
    });
}

void FirstKeyLists::remove(const SearchTree& tree, const SearchData& data) {
    visitFollowedHits(tree, data, [&](std::vector<Entry>& entries, const Entry& entry) {
        const auto at = std::lower_bound(
            entries.begin(), entries.end(), entry.rankKey,
            [](const Entry& listed, uint64_t value) { return listed.rankKey < value; });
        if (at != entries.end() && at->record == entry.record)
            entries.erase(at);
    });
}

size_t FirstKeyLists::memoryUsed() const {
    size_t bytes = ids_.capacity() * sizeof(int);
    for (const Function& function : functions_) {
        bytes += sizeof(Function);
        for (const std::vector<Entry>& entries : function.keys)
            bytes += entries.capacity() * sizeof(Entry);
    }
    return bytes;
}

} // namespace searchcore
