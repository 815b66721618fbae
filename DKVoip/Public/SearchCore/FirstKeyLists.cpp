// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/FirstKeyLists.h"

#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/RankedHits.h"
#include "DKVoip/Public/SearchCore/SearchPos.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"
#include "DKVoip/Public/SearchCore/SlowGrowth.h"
#include "DKVoip/Public/SearchCore/TypedMatch.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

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

namespace {

constexpr int kStateBits = 8;
constexpr uint64_t kStateKept = 0x80;
constexpr uint64_t kStateComplete = 0x40;
constexpr int kRankPlaces = 255; // the rank key's first and last places run up to this
constexpr int kRecordBits = 28;

} // namespace

FirstKeyLists::PairEntry::PairEntry(uint64_t rankKey, uint32_t thirdKeys, uint32_t record,
                                    const TypedState* onlyState)
    : bits_(rankKey >> SortOrdinals::kBits << SortOrdinals::kBits |
            uint64_t{thirdKeys} << (kRecordBits + kStateBits) | record) {
    if (!onlyState)
        return;
    const SearchPos at{onlyState->pos};
    if (at.character() >= kRankPlaces)
        return;
    const uint64_t state = kStateKept | (onlyState->complete ? kStateComplete : 0) |
                           static_cast<uint64_t>(at.reading() << 3 | at.letter());
    bits_ |= state << kRecordBits;
}

bool FirstKeyLists::PairEntry::onlyState(TypedState& state) const {
    const uint64_t kept = bits_ >> kRecordBits & ((uint64_t{1} << kStateBits) - 1);
    if ((kept & kStateKept) == 0)
        return false;
    // The state is the hit's own: its first and last places are the rank key's.
    const auto first = static_cast<int>(bits_ >> 54 & 0xFF);
    const int last = kRankPlaces - static_cast<int>(bits_ >> SortOrdinals::kBits & 0xFF);
    state.pos = SearchPos::pack(last, static_cast<int>(kept >> 3 & 7), static_cast<int>(kept & 7));
    state.first = first;
    state.complete = (kept & kStateComplete) != 0;
    return true;
}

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
                secondKeys |= NextKeysAfter(function.folded, data.codes(), character, reading, 0);
            }))
            continue;
        const uint64_t rankKey =
            RankedHits::rankKey(hit.full, hit.whole, hit.first, hit.last, data.iSortOrdinal);
        visit(k, Entry{rankKey, data.iPoolIndex, secondKeys});
    }
}

// Calls `visit(pair index, entry)` for each query of two covered keys that starts with the first
// key `firstKey` and matches `data`'s name: the second keys `secondKeys` (the first key's
// filter) lets through.
template <class Visit>
void FirstKeyLists::visitPairHits(const Function& function, const SearchData& data, size_t firstKey,
                                  uint32_t secondKeys, Visit&& visit) {
    if (data.iPoolIndex >= PairEntry::kRecords)
        return;
    const char16_t first = keyOf(firstKey);
    TwoKeyScratch scratch;
    // With a match function only digits are keys.
    for (size_t secondKey = function.text.empty() ? 0 : 26; secondKey < kKeys; ++secondKey) {
        const char16_t second = keyOf(secondKey);
        if (!MayBeSecondKey(secondKeys, FoldLetter(function.folded, second)))
            continue;
        TypedHit hit;
        uint32_t thirdKeys = 0;
        if (!TwoKeyHit(function.folded, data, first, second, scratch, hit, thirdKeys))
            continue;
        const uint64_t rankKey =
            RankedHits::rankKey(hit.full, hit.whole, hit.first, hit.last, data.iSortOrdinal);
        const std::vector<TypedState>& states = scratch.secondKey.states;
        visit(firstKey * kKeys + secondKey,
              PairEntry(rankKey, TenKeyFilter(thirdKeys), data.iPoolIndex,
                        states.size() == 1 ? &states.front() : nullptr));
    }
}

void FirstKeyLists::setId(const SearchData& data) {
    if (ids_.size() <= data.iPoolIndex)
        ids_.resize(data.iPoolIndex + 1);
    ids_[data.iPoolIndex] = data.iId;
}

void FirstKeyLists::make(const SearchTree& tree, Function& function) const {
    // Pair entries with their whole rank keys while they are put in order.
    std::vector<std::pair<uint64_t, PairEntry>> pairs[kPairs];
    for (int k = 0; k < tree.SearchDataArray.size; ++k) {
        const SearchData& data = *tree.SearchDataArray.GetValue(k);
        visitHits(function, data, [&](size_t key, const Entry& entry) {
            function.keys[key].push_back(entry);
            visitPairHits(function, data, key, entry.secondKeys,
                          [&](size_t pair, const PairEntry& listed) {
                              pairs[pair].emplace_back(listed.rankKey(data.iSortOrdinal), listed);
                          });
        });
    }
    for (std::vector<Entry>& entries : function.keys) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.rankKey < b.rankKey; });
        entries.shrink_to_fit();
    }
    for (size_t pair = 0; pair < kPairs; ++pair) {
        std::sort(pairs[pair].begin(), pairs[pair].end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<PairEntry>& entries = function.pairs[pair];
        entries.reserve(pairs[pair].size());
        for (const auto& [rankKey, entry] : pairs[pair])
            entries.push_back(entry);
    }
    function.renumberings = tree.iSortOrdinals.renumberings();
    function.made = true;
    function.changes = 0;
}

void FirstKeyLists::unmake(Function& function) {
    for (std::vector<Entry>& entries : function.keys)
        std::vector<Entry>().swap(entries);
    for (std::vector<PairEntry>& entries : function.pairs)
        std::vector<PairEntry>().swap(entries);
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

FirstKeyLists::Function& FirstKeyLists::current(const SearchTree& tree) {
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
    return function;
}

const std::vector<FirstKeyLists::Entry>& FirstKeyLists::ranked(const SearchTree& tree,
                                                               char16_t typed) {
    return current(tree).keys[indexOf(typed)];
}

bool FirstKeyLists::listsPairs(const SearchTree& tree, std::u16string_view typed) {
    return typed.size() >= 2 && covers(tree, typed[0]) && covers(tree, typed[1]) &&
           tree.iRecords.capacity() <= PairEntry::kRecords;
}

const std::vector<FirstKeyLists::PairEntry>& FirstKeyLists::pairs(const SearchTree& tree,
                                                                  char16_t first, char16_t second) {
    return current(tree).pairs[indexOf(first) * kKeys + indexOf(second)];
}

template <typename VisitFirst, typename VisitPair>
void FirstKeyLists::visitFollowedHits(const SearchTree& tree, const SearchData& data,
                                      VisitFirst&& visitFirst, VisitPair&& visitPair) {
    for (Function& function : functions_) {
        if (!follows(function))
            continue;
        follow(tree, function);
        visitHits(function, data, [&](size_t key, const Entry& entry) {
            visitFirst(function.keys[key], entry);
            visitPairHits(function, data, key, entry.secondKeys,
                          [&](size_t pair, const PairEntry& listed) {
                              visitPair(function.pairs[pair], listed);
                          });
        });
    }
}

namespace {

// Where `rankKey` goes in `entries` (by their rank keys): before the first greater one, or at
// the first not less.
template <class Entries, class RankKeyOf>
auto placeOf(Entries& entries, uint64_t rankKey, bool before, RankKeyOf&& rankKeyOf) {
    if (before)
        return std::upper_bound(
            entries.begin(), entries.end(), rankKey,
            [&](uint64_t value, const auto& listed) { return value < rankKeyOf(listed); });
    return std::lower_bound(
        entries.begin(), entries.end(), rankKey,
        [&](const auto& listed, uint64_t value) { return rankKeyOf(listed) < value; });
}

template <class Entries, class Entry>
void insertAt(Entries& entries, typename Entries::iterator at, const Entry& entry) {
    const auto place = at - entries.begin();
    ReserveGrowingByEighth(entries, 1);
    entries.insert(entries.begin() + place, entry);
}

} // namespace

void FirstKeyLists::add(const SearchTree& tree, const SearchData& data) {
    setId(data);
    const auto pairRankKey = [&](const PairEntry& listed) {
        return listed.rankKey(tree.iRecords.at(listed.record())->iSortOrdinal);
    };
    visitFollowedHits(
        tree, data,
        [&](std::vector<Entry>& entries, const Entry& entry) {
            insertAt(entries,
                     placeOf(entries, entry.rankKey, true,
                             [](const Entry& listed) { return listed.rankKey; }),
                     entry);
        },
        [&](std::vector<PairEntry>& entries, const PairEntry& entry) {
            insertAt(entries, placeOf(entries, entry.rankKey(data.iSortOrdinal), true, pairRankKey),
                     entry);
        });
}

void FirstKeyLists::remove(const SearchTree& tree, const SearchData& data) {
    const auto pairRankKey = [&](const PairEntry& listed) {
        return listed.rankKey(tree.iRecords.at(listed.record())->iSortOrdinal);
    };
    visitFollowedHits(
        tree, data,
        [&](std::vector<Entry>& entries, const Entry& entry) {
            const auto at = placeOf(entries, entry.rankKey, false,
                                    [](const Entry& listed) { return listed.rankKey; });
            if (at != entries.end() && at->record == entry.record)
                entries.erase(at);
        },
        [&](std::vector<PairEntry>& entries, const PairEntry& entry) {
            const auto at = placeOf(entries, entry.rankKey(data.iSortOrdinal), false, pairRankKey);
            if (at != entries.end() && at->record() == entry.record())
                entries.erase(at);
        });
}

size_t FirstKeyLists::memoryUsed() const {
    size_t bytes = ids_.capacity() * sizeof(int);
    for (const Function& function : functions_) {
        bytes += sizeof(Function);
        for (const std::vector<Entry>& entries : function.keys)
            bytes += entries.capacity() * sizeof(Entry);
        for (const std::vector<PairEntry>& entries : function.pairs)
            bytes += entries.capacity() * sizeof(PairEntry);
    }
    return bytes;
}

} // namespace searchcore
