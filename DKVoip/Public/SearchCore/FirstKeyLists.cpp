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

// Turns a key index into its key: 0 ... 25 give 'a' ... 'z' and 26 ... 35 give '0' ... '9', so
// keyOf(28) is '2'.
char16_t keyOf(size_t index) {
    return index < 26 ? static_cast<char16_t>(u'a' + index)
                      : static_cast<char16_t>(u'0' + (index - 26));
}

// The inverse of keyOf: 'c' gives 2, and '7' gives 26 + 7 = 33.
size_t indexOf(char16_t typed) {
    return typed >= u'a' && typed <= u'z' ? typed - u'a' : 26 + (typed - u'0');
}

// The candidate lists (SearchTree::iCachedHits) that hold a record, one bit each.
uint64_t candidateLists(const SearchData& data) {
    // Every record is in the kAllList list. A word with readings adds the list of each reading's
    // first letter; a word without readings adds the list IndexKey gives its character.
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

// Packs the rank key with its sort-ordinal bits cleared, the next keys from bit 36, and the record
// in the low 28 bits. Without a single state the state byte stays empty, so onlyState returns
// false.
FirstKeyLists::Entry::Entry(uint64_t rankKey, uint32_t nextKeys, uint32_t record,
                            const TypedState* onlyState)
    : bits_(rankKey >> SortOrdinals::kBits << SortOrdinals::kBits |
            uint64_t{nextKeys} << (kRecordBits + kStateBits) | record) {
    if (!onlyState)
        return;
    const SearchPos at{onlyState->pos};
    // onlyState reads the state's character back as the rank key's last place, which runs only to
    // 255. A state at character 255 or later is therefore not kept.
    if (at.character() >= kRankPlaces)
        return;
    // The byte holds kept (0x80), complete (0x40), the reading in bits 3-5 and the letter in bits
    // 0-2: a complete state at reading 2, letter 1 gives 0xC0 | 0x11 = 0xD1. It is stored in bits
    // 28-35.
    const uint64_t state = kStateKept | (onlyState->complete ? kStateComplete : 0) |
                           static_cast<uint64_t>(at.reading() << 3 | at.letter());
    bits_ |= state << kRecordBits;
}

bool FirstKeyLists::Entry::onlyState(TypedState& state) const {
    // Reads the state byte back from bits 28-35. Without the kept bit the hit had no state,
    // several states, or one past place 255.
    const uint64_t kept = bits_ >> kRecordBits & ((uint64_t{1} << kStateBits) - 1);
    if ((kept & kStateKept) == 0)
        return false;
    // The state is the hit's own: its first and last places are the rank key's.
    const auto first = static_cast<int>(bits_ >> 54 & 0xFF);
    // The rank key stores 255 minus the last place, so a stored 250 gives last place 5, and this
    // is the state's character.
    const int last = kRankPlaces - static_cast<int>(bits_ >> SortOrdinals::kBits & 0xFF);
    state.pos = SearchPos::pack(last, static_cast<int>(kept >> 3 & 7), static_cast<int>(kept & 7));
    state.first = first;
    state.complete = (kept & kStateComplete) != 0;
    return true;
}

bool FirstKeyLists::covers(const SearchTree& tree, char16_t typed) {
    // With a match function, '5' is covered and 'a' is not. For any key, a pool whose capacity is
    // above kRecords covers nothing, because entries hold 28-bit records.
    return ((typed >= u'0' && typed <= u'9') ||
            (tree.iMatchFunc.empty() && typed >= u'a' && typed <= u'z')) &&
           tree.iRecords.capacity() <= Entry::kRecords;
}

// Calls `visit(key index, entry, second keys)` for each list `data` belongs in: the keys whose
// candidate list holds it (SearchCachedHit) and that match its name, with the keys that may
// come second (NextKeysAfter).
template <class Visit>
void FirstKeyLists::visitHits(const Function& function, const SearchData& data, Visit&& visit) {
    if (data.iPoolIndex >= Entry::kRecords)
        return; // not listed: no list is used with such a pool (covers)
    // A key matches only a name with a character or a reading's first letter folded as it is.
    char16_t firstLetters[2 * SearchData::kShortName];
    // Gathers the folded first letter of each reading, or the word's own character; std::max gives
    // one pass to a word with no readings. Once the buffer is full, manyLetters turns the filter
    // off.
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
    // This is only a quick filter: a key that passes must still match in FirstKeyHit.
    const auto mayMatch = [&](char16_t folded) {
        return manyLetters || std::find(firstLetters, firstLetters + letterCount, folded) !=
                                  firstLetters + letterCount;
    };
    const uint64_t lists = candidateLists(data);
    // With a match function (non-empty text) the loop starts at 26, so only digits are keys, and
    // every digit is a candidate whatever lists the record is in.
    const bool everyDigit = !function.text.empty();
    for (size_t k = everyDigit ? 26 : 0; k < kKeys; ++k) {
        const char16_t typed = keyOf(k);
        const bool candidate = (everyDigit && k >= 26) || (lists >> IndexKey(typed) & 1) != 0;
        if (!candidate || !mayMatch(FoldLetter(function.folded, typed)))
            continue;
        TypedHit hit;
        uint32_t secondKeys = 0;
        size_t states = 0;
        TypedState only;
        // The callback runs once per match state. It gathers the keys that may come second and
        // keeps the last state, which the entry stores only if it is the only one.
        if (!FirstKeyHit(function.folded, data, typed, hit, [&](int character, int reading) {
                secondKeys |= NextKeysAfter(function.folded, data.codes(), character, reading, 0);
                only = {SearchPos::pack(character, reading, 0), character, true};
                ++states;
            }))
            continue;
        const uint64_t rankKey =
            RankedHits::rankKey(hit.full, hit.whole, hit.first, hit.last, data.iSortOrdinal);
        // The entry stores TenKeyFilter of the second keys, while visit gets the unfiltered set
        // for visitPairHits.
        visit(k,
              Entry(rankKey, TenKeyFilter(secondKeys), data.iPoolIndex,
                    states == 1 ? &only : nullptr),
              secondKeys);
    }
}

// Calls `visit(pair index, entry)` for each query of two covered keys that starts with the first
// key `firstKey` and matches `data`'s name: the second keys `secondKeys` (the first key's
// filter) lets through.
template <class Visit>
void FirstKeyLists::visitPairHits(const Function& function, const SearchData& data, size_t firstKey,
                                  uint32_t secondKeys, TwoKeyHits& matcher, Visit&& visit) {
    // Once pairs are dropped over budget, they are neither made nor followed.
    if (!function.pairsKept)
        return;
    // The matcher is set up once for the first key and then tried with each second key.
    matcher.start(function.folded, data, keyOf(firstKey));
    // With a match function only digits are keys.
    for (size_t secondKey = function.text.empty() ? 0 : 26; secondKey < kKeys; ++secondKey) {
        const char16_t second = keyOf(secondKey);
        TypedHit hit;
        uint32_t thirdKeys = 0;
        // The cheap filter on the first key's next keys runs first, and only the keys it passes
        // get the full two-key match.
        if (!MayBeSecondKey(secondKeys, FoldLetter(function.folded, second)) ||
            !matcher.match(second, hit, thirdKeys))
            continue;
        const uint64_t rankKey =
            RankedHits::rankKey(hit.full, hit.whole, hit.first, hit.last, data.iSortOrdinal);
        const std::vector<TypedState>& states = matcher.states();
        // A pair's index is first key × 36 + second key: 'b' then '3' gives 1 × 36 + 29 = 65.
        visit(firstKey * kKeys + secondKey, Entry(rankKey, TenKeyFilter(thirdKeys), data.iPoolIndex,
                                                  states.size() == 1 ? &states.front() : nullptr));
    }
}

size_t FirstKeyLists::pairBudget(size_t records) {
    // A small book keeps its lists whatever its names.
    constexpr size_t kSmallBook = 1024;
    // Allows eight entries per record, counting at least 1024 records: 500 records give 8192
    // entries, 5000 give 40000.
    return kPairEntriesPerRecord * std::max(records, kSmallBook);
}

void FirstKeyLists::dropPairs(Function& function) {
    // Swapping with an empty vector frees the storage, which clear() would keep.
    for (std::vector<Entry>& entries : function.pairs)
        std::vector<Entry>().swap(entries);
    function.pairsKept = false;
    function.pairEntries = 0;
}

void FirstKeyLists::setId(const SearchData& data) {
    // ids_ grows to reach the pool place, so idOf maps any listed record back to its id.
    if (ids_.size() <= data.iPoolIndex)
        ids_.resize(data.iPoolIndex + 1);
    ids_[data.iPoolIndex] = data.iId;
}

namespace {

// Entries with their whole rank keys, while they are put in order.
using Ranking = std::vector<std::pair<uint64_t, FirstKeyLists::Entry>>;

void putInOrder(Ranking& ranking, std::vector<FirstKeyLists::Entry>& entries) {
    // The whole rank key, sort ordinal included, sets the order, because the entries no longer
    // carry the ordinal.
    std::sort(ranking.begin(), ranking.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    entries.reserve(ranking.size());
    for (const auto& [rankKey, entry] : ranking)
        entries.push_back(entry);
}

} // namespace

void FirstKeyLists::make(const SearchTree& tree, Function& function) const {
    // Hits are first gathered per list with their whole rank keys, and put in order only at the
    // end.
    std::vector<Ranking> keys(kKeys);
    std::vector<Ranking> pairs(kPairs);
    const size_t budget = pairBudget(static_cast<size_t>(tree.SearchDataArray.size));
    // Pairs start kept so visitPairHits collects them; once they are dropped below, the remaining
    // records add none.
    function.pairsKept = true;
    function.pairEntries = 0;
    TwoKeyHits matcher;
    for (int k = 0; k < tree.SearchDataArray.size; ++k) {
        const SearchData& data = *tree.SearchDataArray.GetValue(k);
        visitHits(function, data, [&](size_t key, const Entry& entry, uint32_t secondKeys) {
            keys[key].emplace_back(entry.rankKey(data.iSortOrdinal), entry);
            visitPairHits(function, data, key, secondKeys, matcher,
                          [&](size_t pair, const Entry& listed) {
                              pairs[pair].emplace_back(listed.rankKey(data.iSortOrdinal), listed);
                              ++function.pairEntries;
                          });
        });
        // The budget is checked after each record, so the count can pass it by one record's pairs
        // before they are dropped.
        if (function.pairsKept && function.pairEntries > budget) {
            // Stop making them: the book's names match too many pairs of keys.
            dropPairs(function);
            // Frees the pair rankings gathered so far.
            std::vector<Ranking>(kPairs).swap(pairs);
        }
    }
    for (size_t key = 0; key < kKeys; ++key)
        putInOrder(keys[key], function.keys[key]);
    for (size_t pair = 0; pair < kPairs; ++pair)
        putInOrder(pairs[pair], function.pairs[pair]);
    function.made = true;
    function.changes = 0;
}

void FirstKeyLists::unmake(Function& function) {
    for (std::vector<Entry>& entries : function.keys)
        std::vector<Entry>().swap(entries);
    dropPairs(function);
    function.made = false;
    function.changes = 0;
}

bool FirstKeyLists::follows(Function& function) {
    if (!function.made)
        return false;
    // Changes 1 ... 256 in a row are followed one by one. The 257th drops the lists, and the next
    // search or prepare() rebuilds them in one pass.
    if (++function.changes <= kChangesKept)
        return true;
    unmake(function);
    return false;
}

void FirstKeyLists::keep(std::u16string_view text) {
    auto at = std::find_if(functions_.begin(), functions_.end(),
                           [&](const Function& function) { return function.text == text; });
    // A new function joins at the back, kept but unmade until prepare(); its fold table is built
    // only here.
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
        // Made lists have followed every change, so only the count of changes in a row restarts.
        if (function.made)
            function.changes = 0;
        else
            make(tree, function);
    }
}

void FirstKeyLists::dropOldestOther() {
    // Walks from the back, where the least recently searched functions are, to the first one no
    // screen keeps.
    for (auto at = functions_.end(); at != functions_.begin();) {
        if (!(--at)->kept) {
            functions_.erase(at);
            return;
        }
    }
}

void FirstKeyLists::clear() {
    // Functions no screen keeps are removed entirely; kept ones only lose their lists.
    functions_.remove_if([](const Function& function) { return !function.kept; });
    for (Function& function : functions_)
        unmake(function);
}

FirstKeyLists::Function& FirstKeyLists::current(const SearchTree& tree) {
    auto at = std::find_if(functions_.begin(), functions_.end(), [&](const Function& function) {
        return function.text == tree.iMatchFunc;
    });
    if (at == functions_.end()) {
        // When the one unkept function is already there, the oldest unkept function is dropped to
        // make room.
        const auto others = std::count_if(functions_.begin(), functions_.end(),
                                          [](const Function& function) { return !function.kept; });
        if (static_cast<size_t>(others) == kOtherFunctions)
            dropOldestOther();
        Function& function = functions_.emplace_front();
        function.text = tree.iMatchFunc;
        MakeFoldTable(function.text, function.folded);
    } else {
        // A known function moves to the front, so the list stays ordered by latest search.
        functions_.splice(functions_.begin(), functions_, at);
    }
    // The changes made so far were not one run of a load.
    for (Function& any : functions_)
        any.changes = 0;
    Function& function = functions_.front();
    // This also rebuilds a function whose lists were dropped after too many changes.
    if (!function.made)
        make(tree, function);
    return function;
}

const std::vector<FirstKeyLists::Entry>& FirstKeyLists::ranked(const SearchTree& tree,
                                                               char16_t typed) {
    return current(tree).keys[indexOf(typed)];
}

bool FirstKeyLists::listsPairs(const SearchTree& tree, std::u16string_view typed) {
    // The checks short-circuit before current(), so a query that is too short or not covered makes
    // no lists.
    return typed.size() >= 2 && covers(tree, typed[0]) && covers(tree, typed[1]) &&
           current(tree).pairsKept;
}

const std::vector<FirstKeyLists::Entry>& FirstKeyLists::pairs(const SearchTree& tree,
                                                              char16_t first, char16_t second) {
    return current(tree).pairs[indexOf(first) * kKeys + indexOf(second)];
}

template <typename Visit>
void FirstKeyLists::visitFollowedHits(const SearchData& data, Visit&& visit) {
    TwoKeyHits matcher;
    for (Function& function : functions_) {
        // follows() counts this change for each made function, moving it one step nearer the
        // 256-change limit.
        if (!follows(function))
            continue;
        visitHits(function, data, [&](size_t key, const Entry& entry, uint32_t secondKeys) {
            visit(function, function.keys[key], entry, false);
            visitPairHits(function, data, key, secondKeys, matcher,
                          [&](size_t pair, const Entry& listed) {
                              visit(function, function.pairs[pair], listed, true);
                          });
        });
    }
}

void FirstKeyLists::add(const SearchTree& tree, const SearchData& data) {
    // The id is stored first, so idOf can map this record's entries to it.
    setId(data);
    // A book whose names came to match too many pairs of keys drops its two-key lists (with
    // room for a few changes, so that they are not dropped and made again by turns).
    const size_t budget = pairBudget(static_cast<size_t>(tree.SearchDataArray.size)) * 9 / 8;
    visitFollowedHits(
        data, [&](Function& function, std::vector<Entry>& entries, const Entry& entry, bool pair) {
            if (pair && !function.pairsKept)
                return; // dropped while this record was visited
            // Each stored pair counts toward the budget. Once past it, the function's two-key
            // lists are freed and this entry is not stored.
            if (pair && ++function.pairEntries > budget) {
                dropPairs(function);
                return;
            }
            // Before the first listed entry that ranks after it; the listed ones rank by their
            // records' sort places now.
            const auto at =
                std::upper_bound(entries.begin(), entries.end(), entry.rankKey(data.iSortOrdinal),
                                 [&](uint64_t rankKey, const Entry& listed) {
                                     return rankKey < rankKeyOf(tree, listed);
                                 });
            // For equal keys, upper_bound places the new entry after the listed ones.
            const auto place = at - entries.begin();
            ReserveGrowingByEighth(entries, 1);
            entries.insert(entries.begin() + place, entry);
        });
}

void FirstKeyLists::remove(const SearchTree& tree, const SearchData& data) {
    visitFollowedHits(
        data, [&](Function& function, std::vector<Entry>& entries, const Entry& entry, bool pair) {
            // Finds the first entry not ranked before this record's key. It is erased only if it
            // belongs to this record, so a record that was never listed changes nothing.
            const auto at =
                std::lower_bound(entries.begin(), entries.end(), entry.rankKey(data.iSortOrdinal),
                                 [&](const Entry& listed, uint64_t rankKey) {
                                     return rankKeyOf(tree, listed) < rankKey;
                                 });
            if (at != entries.end() && at->record() == entry.record()) {
                entries.erase(at);
                if (pair)
                    --function.pairEntries;
            }
        });
}

uint64_t FirstKeyLists::rankKeyOf(const SearchTree& tree, const Entry& entry) {
    // Entries hold no sort ordinal, so the record's current ordinal is read from the tree's pool.
    return entry.rankKey(tree.iRecords.at(entry.record())->iSortOrdinal);
}

size_t FirstKeyLists::memoryUsed() const {
    // Counts capacities rather than sizes, since the capacity stays allocated; each Function adds
    // its own size, which includes its arrays of vector headers.
    size_t bytes = ids_.capacity() * sizeof(int);
    for (const Function& function : functions_) {
        bytes += sizeof(Function);
        for (const std::vector<Entry>& entries : function.keys)
            bytes += entries.capacity() * sizeof(Entry);
        for (const std::vector<Entry>& entries : function.pairs)
            bytes += entries.capacity() * sizeof(Entry);
    }
    return bytes;
}

} // namespace searchcore
