// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/TreeSearch.h"

#include "DKVoip/Public/SearchCore/NumberMatch.h"
#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchMatcher.h"
#include "DKVoip/Public/SearchCore/TypedMatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <span>
#include <utility>

namespace searchcore {

namespace {

constexpr size_t kNarrowingShare = 8;
constexpr std::ptrdiff_t kWalkAhead = 8;

using Records = std::vector<const SearchData*>;

bool byId(const SearchData* a, const SearchData* b) {
    return a->iId < b->iId;
}

// The given ids that are indexed, in that order.
Records givenCandidates(const SearchTree& tree, const std::vector<int>& candidates) {
    Records records;
    for (const int id : candidates) {
        if (const SearchData* data = FindRecord(tree, id))
            records.push_back(data);
    }
    return records;
}

// Whether record `id` is a name hit, for records asked about in id order: walks the name hits
// (by id) along.
class NameHitWalk {
public:
    explicit NameHitWalk(const Records& nameHits) : hits_(nameHits), at_(nameHits.begin()) {}
    bool operator()(int id, uint32_t /*record*/) {
        while (at_ != hits_.end() && (*at_)->iId < id) {
            ++at_;
            // The walk reads each name hit's record: ask for the ones ahead.
            if (hits_.end() - at_ > kWalkAhead)
                __builtin_prefetch(*(at_ + kWalkAhead));
        }
        return at_ != hits_.end() && (*at_)->iId == id;
    }

private:
    const Records& hits_;
    Records::const_iterator at_;
};

// Whether numbers whose summary may hold the number query hold it. `decided`: the summary told
// exactly, and the numbers are not read.
template <class Numbers>
bool holdsNumber(const std::u16string& numberQuery, bool decided, Numbers&& numbers) {
    if (decided)
        return true;
    // Short texts, one pattern: a plain search, without the positions a row shows. No number
    // holds even an empty query.
    const std::u16string_view text = numbers();
    return !text.empty() && text.find(numberQuery) != std::u16string_view::npos;
}

// The entries holding every pair of neighbouring digits in `numberQuery` (its distinct pairs,
// the rarest first, in `pairs`): every number that holds the query is among them. None
// without such a pair.
struct DigitPairs {
    std::array<const NumberIndex::EntrySet*, 100> sets{};
    size_t count = 0;

    static bool isPairAt(std::u16string_view numberQuery, size_t k) {
        const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        return isDigit(numberQuery[k]) && isDigit(numberQuery[k + 1]);
    }
    static bool any(std::u16string_view numberQuery) {
        for (size_t k = 0; k + 1 < numberQuery.size(); ++k) {
            if (isPairAt(numberQuery, k))
                return true;
        }
        return false;
    }

    DigitPairs(const NumberIndex& index, std::u16string_view numberQuery) {
        std::array<bool, 100> seen{};
        for (size_t k = 0; k + 1 < numberQuery.size(); ++k) {
            if (!isPairAt(numberQuery, k))
                continue;
            const size_t pair = (numberQuery[k] - u'0') * 10u + (numberQuery[k + 1] - u'0');
            if (std::exchange(seen[pair], true))
                continue;
            sets[count++] = &index.holdingDigits(numberQuery[k], numberQuery[k + 1]);
        }
        std::sort(sets.begin(), sets.begin() + count,
                  [](const auto* a, const auto* b) { return a->count < b->count; });
    }

    // Calls `take(entry)` for each entry in every set, in entry order (so by id).
    template <class Take> void forEachInAll(Take&& take) const {
        size_t words = sets[0]->bits.size();
        for (size_t k = 1; k < count; ++k)
            words = std::min(words, sets[k]->bits.size());
        for (size_t word = 0; word < words; ++word) {
            uint64_t bits = sets[0]->bits[word];
            for (size_t k = 1; k < count && bits != 0; ++k)
                bits &= sets[k]->bits[word];
            for (; bits != 0; bits &= bits - 1)
                take(static_cast<uint32_t>(64 * word + std::countr_zero(bits)));
        }
    }
};

// Contacts (by id) whose numbers hold the number query and that are not name hits
// (`isNameHit(id, pool place)`, asked in id order), into `found` when given and their ids into
// `foundIds`: from `candidates` (by id) when given, else from every contact.
template <class IsNameHit>
void searchNumbers(SearchTree* tree, const std::u16string& numberQuery, const Records* candidates,
                   IsNameHit&& isNameHit, Records* found, std::vector<int>& foundIds) {
    const NumberMask pattern = NumberMask::of(numberQuery);
    const bool decided = NumberMask::decides(numberQuery);
    if (found)
        found->clear();
    foundIds.clear();
    NumberIndex& index = tree->iNumberIndex;
    index.refresh(tree->SearchDataArray);
    // A query with a unit or pair no number holds (letters, mostly) finds none.
    if (!index.everyNumber().mayHold(pattern))
        return;
    if (candidates) {
        for (const SearchData* data : *candidates) {
            const auto numbers = [&] { return index.numbers(index.entries()[data->iNumberSlot]); };
            if (index.summaries()[data->iNumberSlot].mayHold(pattern) &&
                !isNameHit(data->iId, data->iPoolIndex) &&
                holdsNumber(numberQuery, decided, numbers)) {
                if (found)
                    found->push_back(data);
                foundIds.push_back(data->iId);
            }
        }
        return;
    }
    const auto take = [&](uint32_t slot) {
        const NumberEntry& entry = index.entries()[slot];
        if (entry.data && !isNameHit(entry.id, entry.record) &&
            holdsNumber(numberQuery, decided, [&] { return index.numbers(entry); })) {
            if (found)
                found->push_back(entry.data);
            foundIds.push_back(entry.id);
        }
    };
    const std::vector<NumberMask>& summaries = index.summaries();
    if (const DigitPairs pairs(index, numberQuery); pairs.count > 0) {
        // An entry may stay listed under a pair its record's numbers held before it was
        // stored again: the summary tells.
        pairs.forEachInAll([&](uint32_t slot) {
            if (summaries[slot].mayHold(pattern))
                take(slot);
        });
        return;
    }
    // The summaries read one after another, their count and place read once; a query of one
    // unit (a first key) has no pairs to test.
    const NumberMask* summary = summaries.data();
    const size_t count = summaries.size();
    const auto scan = [&](auto&& mayHold) {
        for (size_t k = 0; k < count; ++k) {
            if (mayHold(summary[k]))
                take(static_cast<uint32_t>(k));
        }
    };
    if (pattern.hasPairs())
        scan([&](const NumberMask& numbers) { return numbers.mayHold(pattern); });
    else
        scan([&](const NumberMask& numbers) { return numbers.mayHoldUnits(pattern); });
}

void addHit(RankedHits& names, Records& nameHits, const SearchData* data, int first, int last,
            bool full, bool whole) {
    names.add(RankedHits::rankKey(full, whole, first, last, data->iSortOrdinal), data->iId);
    nameHits.push_back(data);
}

// The name hits of the current query, and the same records by id.
void searchNames(SearchTree* tree, const std::vector<int>* candidates, RankedHits& names,
                 Records& nameHits) {
    const SearchData& current = *tree->iCurSeachData;
    if (candidates) {
        for (const SearchData* data : givenCandidates(*tree, *candidates)) {
            const HitResult result =
                current.iNameLen > 0 ? IsHit(tree, *data, current, false) : HitResult{true};
            if (result.hit)
                addHit(names, nameHits, data, result.first, result.last, result.full, result.whole);
        }
        std::sort(nameHits.begin(), nameHits.end(), byId);
        return;
    }
    if (current.iNameLen == 0) {
        const Array<SearchData*>& every = tree->iCachedHits[kAllList];
        names.reserve(every.size);
        for (int k = 0; k < every.size; ++k)
            addHit(names, nameHits, every.GetValue(k), 0, 0, false, false);
        return;
    }
    const TypedLevel& level = TypedMatch(tree, current.iName);
    nameHits.reserve(level.hits.size());
    if (static_cast<size_t>(current.iNameLen) <= TypedLevels::kKeptLevels) {
        FirstKeyResult& kept = FirstKeys(tree, current.iName);
        if (!kept.ranked) {
            kept.names.reserve(level.hits.size());
            for (const TypedHit& hit : level.hits)
                addHit(kept.names, nameHits, hit.data, hit.first, hit.last, hit.full, hit.whole);
            kept.names.rankFirstRows();
            kept.ranked = true;
        } else {
            for (const TypedHit& hit : level.hits)
                nameHits.push_back(hit.data);
        }
        names = kept.names;
        return;
    }
    names.reserve(level.hits.size());
    for (const TypedHit& hit : level.hits)
        addHit(names, nameHits, hit.data, hit.first, hit.last, hit.full, hit.whole);
}

// The contacts (by id) whose numbers hold the number query of one or two digits, which their
// summaries decide, and whose entries are not among `named` (a bit per entry, the name hits'):
// the entries listed under the digit or pair less the named ones, a word of bits at a time, so
// that neither every summary nor the name hits' records are read again. Their records into
// `found` when given, their ids into `foundIds`.
void searchDecidedNumbers(const NumberIndex& index, const std::u16string& numberQuery,
                          std::vector<uint64_t>& named, Records* found,
                          std::vector<int>& foundIds) {
    const NumberIndex::EntrySet& holding =
        numberQuery.size() == 1 ? index.holdingDigit(numberQuery[0])
                                : index.holdingDigits(numberQuery[0], numberQuery[1]);
    named.resize(holding.bits.size());
    const NumberMask pattern = NumberMask::of(numberQuery);
    const std::vector<NumberMask>& summaries = index.summaries();
    const std::vector<NumberEntry>& entries = index.entries();
    if (found)
        found->clear();
    foundIds.clear();
    const auto take = [&](auto&& mayHold) {
        for (size_t word = 0; word < holding.bits.size(); ++word) {
            for (uint64_t bits = holding.bits[word] & ~named[word]; bits != 0; bits &= bits - 1) {
                const size_t slot = 64 * word + static_cast<size_t>(std::countr_zero(bits));
                // An entry stays listed under digits its record's numbers held before they
                // were stored again or removed: the summary tells.
                if (!mayHold(summaries[slot]))
                    continue;
                if (found)
                    found->push_back(entries[slot].data);
                foundIds.push_back(entries[slot].id);
            }
        }
    };
    if (pattern.hasPairs())
        take([&](const NumberMask& numbers) { return numbers.mayHold(pattern); });
    else
        take([&](const NumberMask& numbers) { return numbers.mayHoldUnits(pattern); });
}

// searchDecidedNumbers over the whole book, less the entries `forEachNamedSlot(mark)` marks
// (the name hits' entries, by slot), with the index brought up to date first.
template <class ForEachNamedSlot>
void searchDecidedNumbersExcept(SearchTree* tree, const std::u16string& numberQuery,
                                ForEachNamedSlot&& forEachNamedSlot, Records* found,
                                std::vector<int>& foundIds) {
    NumberIndex& index = tree->iNumberIndex;
    index.refresh(tree->SearchDataArray);
    std::vector<uint64_t>& named = tree->iSearchScratch.namedEntries;
    named.assign((index.entries().size() + 63) / 64, 0);
    forEachNamedSlot([&named](uint32_t slot) { named[slot / 64] |= uint64_t{1} << (slot % 64); });
    searchDecidedNumbers(index, numberQuery, named, found, foundIds);
}

// Number hits of the number query, and their ids: the first keys' kept ones for a one- or
// two-character query without blanks over every contact, else from the last search's hits when
// the query only grew, else from every contact.
void findNumberHits(SearchTree* tree, std::u16string_view query, const std::u16string& numberQuery,
                    bool everyContact, bool narrows, const Records& nameHits, Records& numberHits,
                    std::vector<int>& numberIds) {
    const LastSearch& last = tree->iLastSearch;
    Records& numbered = tree->iSearchScratch.numberCandidates;
    numbered.clear();
    if (everyContact && !query.empty() && query.size() <= TypedLevels::kKeptLevels &&
        query == tree->iCurSeachData->iName) {
        FirstKeyResult& kept = FirstKeys(tree, query);
        if (!kept.numbers && NumberMask::decides(numberQuery)) {
            const auto forEachNamedSlot = [&](auto&& mark) {
                for (const SearchData* data : nameHits)
                    mark(data->iNumberSlot);
            };
            searchDecidedNumbersExcept(tree, numberQuery, forEachNamedSlot, &kept.numberHits,
                                       kept.numberIds);
            kept.numbers = true;
        }
        if (!kept.numbers) {
            searchNumbers(tree, numberQuery, nullptr, NameHitWalk(nameHits), &kept.numberHits,
                          kept.numberIds);
            kept.numbers = true;
        }
        numberHits = kept.numberHits;
        numberIds = kept.numberIds;
        return;
    }
    // Narrowing pays while the last hits are a small part of the book; else the summaries'
    // scan is quicker than merging them. A query with a pair of digits takes the entries
    // listed under all its pairs, without reading the last hits' records.
    const size_t lastHits = last.nameHits.size() + last.numberHits.size();
    if (narrows && last.numbers && numberQuery.starts_with(last.numberQuery) &&
        !DigitPairs::any(numberQuery) &&
        lastHits * kNarrowingShare < static_cast<size_t>(tree->SearchDataArray.size)) {
        std::merge(last.nameHits.begin(), last.nameHits.end(), last.numberHits.begin(),
                   last.numberHits.end(), std::back_inserter(numbered), byId);
        searchNumbers(tree, numberQuery, &numbered, NameHitWalk(nameHits), &numberHits, numberIds);
    } else {
        searchNumbers(tree, numberQuery, nullptr, NameHitWalk(nameHits), &numberHits, numberIds);
    }
}

// A query over every contact whose hits are listed (`listed`, in rank order: a first key's, or
// two keys'): the hits copied, and the number hits those hits leave. The next keystroke does
// not narrow from it.
void searchListed(SearchTree* tree, std::u16string_view query,
                  const std::vector<FirstKeyLists::Entry>& listed, RankedHits& names,
                  std::vector<int>* phoneResults) {
    names.reserve(listed.size());
    // The rows, in order, stand for the sort places the listed rank keys leave out.
    for (size_t row = 0; row < listed.size(); ++row)
        names.add(listed[row].rankKey(row), tree->iFirstKeyLists.idOf(listed[row].record()));
    names.setRanked();
    if (!phoneResults)
        return;
    const std::u16string numberQuery = NumberQuery(*tree, query);
    if (NumberMask::decides(numberQuery)) {
        // slotOf holds once the index is refreshed, which happens before the marks are asked.
        const NumberIndex& index = tree->iNumberIndex;
        const auto forEachNamedSlot = [&](auto&& mark) {
            for (const FirstKeyLists::Entry& entry : listed)
                mark(index.slotOf(entry.record()));
        };
        searchDecidedNumbersExcept(tree, numberQuery, forEachNamedSlot, nullptr, *phoneResults);
        return;
    }
    std::vector<uint8_t>& marked = tree->iSearchScratch.marked;
    marked.resize(tree->iRecords.capacity());
    for (const FirstKeyLists::Entry& entry : listed)
        marked[entry.record()] = 1;
    searchNumbers(
        tree, numberQuery, nullptr, [&](int, uint32_t record) { return marked[record] != 0; },
        nullptr, *phoneResults);
    for (const FirstKeyLists::Entry& entry : listed)
        marked[entry.record()] = 0;
}

} // namespace

void Tree_SearchRanked(SearchTree* tree, std::u16string_view query,
                       const std::vector<int>* candidates, RankedHits& nameResults,
                       std::vector<int>* phoneResults) {
    nameResults.clear();
    if (phoneResults)
        phoneResults->clear();
    tree->iCurSeachData.reset(Text2SearchData(0, query));
    const SearchData& current = *tree->iCurSeachData;
    LastSearch& last = tree->iLastSearch;
    const bool narrows = !candidates && last.valid && last.generation == tree->iGeneration &&
                         !last.query.empty() && current.iName.starts_with(last.query);
    last.valid = false;
    if (!query.empty() && current.iNameLen == 0)
        return;
    // One or two keys the lists answer.
    const std::vector<FirstKeyLists::Entry>* listed = nullptr;
    if (!candidates && query.size() == 1 && FirstKeyLists::covers(*tree, query[0]))
        listed = &tree->iFirstKeyLists.ranked(*tree, query[0]);
    else if (!candidates && query.size() == 2 && tree->iFirstKeyLists.listsPairs(*tree, query))
        listed = &tree->iFirstKeyLists.pairs(*tree, query[0], query[1]);
    if (listed) {
        searchListed(tree, query, *listed, nameResults, phoneResults);
        tree->iFirstKeys.trim(TypedLevels::kKeptLevels);
        return;
    }

    // Lists made afresh each keystroke reuse the memory of the ones the last search kept.
    SearchScratch& spare = tree->iSearchScratch;
    Records& nameHits = spare.nameHits;
    nameHits.clear();
    searchNames(tree, candidates, nameResults, nameHits);

    std::u16string numberQuery;
    Records& numberHits = spare.numberHits;
    numberHits.clear();
    if (phoneResults) {
        numberQuery = NumberQuery(*tree, query);
        findNumberHits(tree, query, numberQuery, !candidates, narrows, nameHits, numberHits,
                       *phoneResults);
    }

    if (!candidates) {
        last.valid = true;
        last.generation = tree->iGeneration;
        last.query = current.iName;
        std::swap(last.nameHits, nameHits);
        last.numbers = phoneResults != nullptr;
        last.numberQuery = std::move(numberQuery);
        std::swap(last.numberHits, numberHits);
    }
    // The results this query used stay kept for the next keystroke.
    tree->iFirstKeys.trim(TypedLevels::kKeptLevels);
}

void Tree_Search(SearchTree* tree, std::u16string_view query, const std::vector<int>* candidates,
                 Array<int>* nameResults, Array<int>* phoneResults) {
    RankedHits names;
    std::vector<int> phones;
    Tree_SearchRanked(tree, query, candidates, names, phoneResults ? &phones : nullptr);
    for (int row = 0; row < names.size(); ++row)
        nameResults->Append(names.at(row));
    for (const int id : phones)
        phoneResults->Append(id);
}

int Tree_GetPinYin(SearchTree* tree, int id, std::u16string& pinYin, std::vector<int>& matchPos) {
    pinYin.clear();
    matchPos.clear();
    const SearchData* data = FindRecord(*tree, id);
    if (!data)
        return 0;
    const SearchData* query = tree->iCurSeachData.get();
    const bool traced = query && query->iNameLen > 0 && IsHit(tree, *data, *query, true).hit;
    // The trace holds the last matched character first; walk it from its end.
    int next = traced ? tree->iMatchTrace.size - 1 : -1;
    const auto nextOn = [&](int character) {
        return next >= 0 && SearchPos{tree->iMatchTrace.GetValue(next)}.character() == character;
    };
    // The readings the index stored, refreshed whenever the reading table changes.
    const std::span<const WordCode> codes = data->codes();
    for (int i = 0; i < data->iNameLen; ++i) {
        const WordCode& wc = codes[i];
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
    const SearchData* data = FindRecord(*tree, id);
    if (!data)
        return 0;
    phones = data->iPhones;
    const SearchData* query = tree->iCurSeachData.get();
    if (query)
        IsMatchByKmp(tree, phones, NumberQuery(*tree, query->iName), &matchPos);
    return 1;
}

} // namespace searchcore
