// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/TypedMatch.h"

#include "DKVoip/Public/SearchCore/SearchMatcher.h"

#include <algorithm>
#include <bit>

namespace searchcore {

namespace {

// Records are visited in id order but lie apart in memory: asking for the one a few hits ahead
// while testing this one hides most of the wait for it, and for a long name's readings once
// its record has come.
constexpr size_t kPrefetchAhead = 8;

void prefetch(const SearchData* data) {
    // What the matcher reads of a record runs to the end of its long readings' vector: three
    // cache lines where the record does not start a line.
    __builtin_prefetch(data);
    __builtin_prefetch(reinterpret_cast<const char*>(data) + 64);
    __builtin_prefetch(reinterpret_cast<const char*>(&data->iLongCodes + 1) - 1);
}

void prefetchLongCodes(const SearchData* data) {
    if (!data->iLongCodes.empty())
        __builtin_prefetch(data->iLongCodes.data());
}

// Builds one level, hit by hit: the states of the hit being added go on the end of `states`.
class LevelBuilder {
public:
    explicit LevelBuilder(TypedLevel& level) : level_(level) {
        level_.hits.clear();
        level_.states.clear();
    }

    // A state, unless this hit has it already (an earlier path reached it first).
    void add(int character, int reading, int letter, int first, bool complete) {
        const int pos = SearchPos::pack(character, reading, letter);
        const auto begin = level_.states.begin() + hitBegin_;
        if (std::any_of(begin, level_.states.end(),
                        [pos](const TypedState& state) { return state.pos == pos; }))
            return;
        level_.states.push_back({pos, first, complete});
    }

    bool hasStates() const { return level_.states.size() > hitBegin_; }
    const TypedState& firstState() const { return level_.states[hitBegin_]; }

    // Keeps the states added since the last call as `hit`'s, or drops them when there are none.
    void endHit(TypedHit hit) {
        if (!hasStates())
            return;
        hit.statesEnd = static_cast<uint32_t>(level_.states.size());
        level_.hits.push_back(hit);
        hitBegin_ = level_.states.size();
    }

private:
    TypedLevel& level_;
    size_t hitBegin_ = 0;
};

// `data`'s hit for the one-character query `t` with its states, when it matches.
void addFirstHit(SearchTree* tree, const SearchData& data, char16_t t, LevelBuilder& builder) {
    TypedHit hit;
    FirstKeyHit(tree->iFolded, data, t, hit, [&](int i, int j) { builder.add(i, j, 0, i, true); });
    builder.endHit(hit);
}

// The seeds of a one-character query, in the order the depth-first matcher tries them: name
// characters from the first, readings from the last. The hit itself is the first character
// that matches, with its first matching reading.
void firstLevel(SearchTree* tree, char16_t t, TypedLevel& level) {
    LevelBuilder builder(level);
    const Array<SearchData*>& candidates = SearchCachedHit(*tree, t);
    for (int c = 0; c < candidates.size; ++c) {
        const auto ahead = static_cast<int>(kPrefetchAhead);
        if (c + 2 * ahead < candidates.size)
            prefetch(candidates.GetValue(c + 2 * ahead));
        if (c + ahead < candidates.size)
            prefetchLongCodes(candidates.GetValue(c + ahead));
        addFirstHit(tree, *candidates.GetValue(c), t, builder);
    }
}

// `data`'s states after typing `t` (`typed` its readings) as the next query character, from
// its states `states` of the text before, each state's successors in the order the depth-first
// matcher tries them: the next character's readings from the last, then the current syllable's
// next letter; and its hit when it has any.
void extendHit(const FoldTable& folded, const SearchData* data, std::span<const TypedState> states,
               const WordCode& typed, char16_t t, LevelBuilder& builder) {
    const int n = data->iNameLen;
    const std::span<const WordCode> name = data->codes();
    const char16_t key = FoldLetter(folded, t);
    for (const TypedState& state : states) {
        const SearchPos at{state.pos};
        const int i = at.character();
        const int j = at.reading();
        const int p = at.letter();
        const int k = NextNameCharacter(name, i, typed);
        // The syllable's next letter; none at its end, or in a character without readings.
        const char16_t next = LetterOf(name[i], j, p + 1);
        if (k < n) {
            const bool complete = state.complete && next == 0;
            const WordCode& wc = name[k];
            if (!wc.hasReadings()) {
                // Its one letter, whatever is typed.
                if (FoldLetter(folded, wc.iWord) == key)
                    builder.add(k, 0, 0, state.first, complete);
            } else {
                for (int r = wc.iCodeNum - 1; r >= 0; --r) {
                    if (IsMatchKey(folded, wc, r, 0, t, key))
                        builder.add(k, r, 0, state.first, complete);
                }
            }
        }
        if (!typed.hasReadings()) {
            if (next != 0 && FoldLetter(folded, next) == key)
                builder.add(i, j, p + 1, state.first, state.complete);
        }
    }
    if (!builder.hasStates())
        return;
    const TypedState& best = builder.firstState();
    const SearchPos end{best.pos};
    TypedHit hit;
    hit.data = data;
    hit.first = best.first;
    hit.last = end.character();
    hit.whole = hit.first == 0 && hit.last == n - 1;
    hit.full = hit.whole && best.complete &&
               TypedToSyllableEnd(name[hit.last], end.reading(), end.letter());
    builder.endHit(hit);
}

// The level after typing `t` as the next query character: every hit of `previous` extended.
void nextLevel(SearchTree* tree, const TypedLevel& previous, char16_t t, TypedLevel& level) {
    LevelBuilder builder(level);
    const WordCode typed = Word2Code(*tree, t);
    uint32_t begin = 0;
    for (size_t h = 0; h < previous.hits.size(); ++h) {
        const TypedHit& was = previous.hits[h];
        if (h + 2 * kPrefetchAhead < previous.hits.size())
            prefetch(previous.hits[h + 2 * kPrefetchAhead].data);
        if (h + kPrefetchAhead < previous.hits.size())
            prefetchLongCodes(previous.hits[h + kPrefetchAhead].data);
        extendHit(
            tree->iFolded, was.data,
            std::span<const TypedState>(previous.states).subspan(begin, was.statesEnd - begin),
            typed, t, builder);
        begin = was.statesEnd;
    }
}

// The records whose pool places have their bit set in `places`, in id order (read in pool
// order, which is id order for a book filed by id; a sort is left for other books), each as its
// id (sign bit flipped, so that ids order as numbers) above its pool place.
const std::vector<uint64_t>& byIdOrder(SearchTree* tree, const std::vector<uint64_t>& places) {
    std::vector<uint64_t>& byId = tree->iSearchScratch.listedRecords;
    byId.clear();
    for (size_t word = 0; word < places.size(); ++word) {
        for (uint64_t bits = places[word]; bits != 0; bits &= bits - 1) {
            const auto place = static_cast<uint32_t>(64 * word + std::countr_zero(bits));
            const auto id = static_cast<uint32_t>(tree->iFirstKeyLists.idOf(place));
            byId.push_back(uint64_t{id ^ 0x80000000u} << 32 | place);
        }
    }
    if (!std::is_sorted(byId.begin(), byId.end()))
        std::sort(byId.begin(), byId.end());
    return byId;
}

// A level made from listed candidates: each record of `byId` (byIdOrder) matched on its own by
// `match(data, builder)`, the records fetched ahead.
template <class Match>
void listedLevel(SearchTree* tree, const std::vector<uint64_t>& byId, TypedLevel& level,
                 Match&& match) {
    LevelBuilder builder(level);
    // Nearly every candidate is a hit, most with one state: the lists grow at most once.
    level.hits.reserve(byId.size());
    level.states.reserve(byId.size());
    const auto record = [&](size_t k) { return tree->iRecords.at(static_cast<uint32_t>(byId[k])); };
    for (size_t k = 0; k < byId.size(); ++k) {
        if (k + 2 * kPrefetchAhead < byId.size())
            prefetch(record(k + 2 * kPrefetchAhead));
        if (k + kPrefetchAhead < byId.size())
            prefetchLongCodes(record(k + kPrefetchAhead));
        match(*record(k), builder);
    }
}

// `data`'s states after the first key `first` into `firstKey`'s states.
void firstKeyStates(const FoldTable& folded, const SearchData& data, char16_t first,
                    TypedLevel& firstKey) {
    firstKey.states.clear();
    TypedHit firstHit;
    FirstKeyHit(folded, data, first, firstHit, [&](int i, int j) {
        firstKey.states.push_back({SearchPos::pack(i, j, 0), i, true});
    });
}

// A level made from the listed entries `listed` whose filter lets `key` (folded) through: each
// entry's record in id order, matched by `match(data, entry's one state or none, builder)`.
template <class Match>
void levelFromEntries(SearchTree* tree, const std::vector<FirstKeyLists::Entry>& listed,
                      char16_t key, TypedLevel& level, Match&& match) {
    std::vector<uint64_t>& places = tree->iSearchScratch.listedPlaces;
    places.assign((tree->iRecords.capacity() + 63) / 64, 0);
    // Each candidate's entry by its pool place; only the candidates' are read.
    std::vector<FirstKeyLists::Entry>& entries = tree->iSearchScratch.listedEntries;
    entries.resize(tree->iRecords.capacity());
    for (const FirstKeyLists::Entry& entry : listed) {
        if (MayBeNextKey(entry.nextKeys(), key)) {
            places[entry.record() / 64] |= uint64_t{1} << (entry.record() % 64);
            entries[entry.record()] = entry;
        }
    }
    listedLevel(tree, byIdOrder(tree, places), level, [&](const SearchData& data, auto& builder) {
        TypedState only;
        const bool single = entries[data.iPoolIndex].onlyState(only);
        match(data, single ? &only : nullptr, builder);
    });
}

// The level of the two-character query `first` `second` whose first character has first-key
// lists: the listed records whose filter lets the second key through, in id order, each matched
// to the first and extended by the second, without keeping the first's level. The filter reads
// only the list, so the records that cannot match are never read.
void listedSecondLevel(SearchTree* tree, char16_t first, char16_t second, TypedLevel& level) {
    TypedLevel& oneName = tree->iTypedLevels.oneName;
    const WordCode typed = Word2Code(*tree, second);
    levelFromEntries(tree, tree->iFirstKeyLists.ranked(*tree, first), FoldLetter(*tree, second),
                     level, [&](const SearchData& data, const TypedState* only, auto& builder) {
                         // Most names match a first key one way only: the list keeps that state.
                         if (only) {
                             extendHit(tree->iFolded, &data, std::span(only, 1), typed, second,
                                       builder);
                             return;
                         }
                         firstKeyStates(tree->iFolded, data, first, oneName);
                         extendHit(tree->iFolded, &data, oneName.states, typed, second, builder);
                     });
}

// The level of the query `keys` of three characters from the second-key lists of its first two
// (FirstKeyLists::pairs): the listed records whose filter lets the third through, in id order,
// each matched by all three without keeping the first two levels.
void listedThirdLevel(SearchTree* tree, std::u16string_view keys, TypedLevel& level) {
    TypedLevels& typed = tree->iTypedLevels;
    const WordCode third = Word2Code(*tree, keys[2]);
    levelFromEntries(
        tree, tree->iFirstKeyLists.pairs(*tree, keys[0], keys[1]), FoldLetter(*tree, keys[2]),
        level, [&](const SearchData& data, const TypedState* only, auto& builder) {
            // Most names match two keys one way only: the list keeps that state.
            if (only) {
                extendHit(tree->iFolded, &data, std::span(only, 1), third, keys[2], builder);
                return;
            }
            firstKeyStates(tree->iFolded, data, keys[0], typed.oneName);
            LevelBuilder second(typed.oneNameSecond);
            extendHit(tree->iFolded, &data, typed.oneName.states, WordCode{keys[1]}, keys[1],
                      second);
            extendHit(tree->iFolded, &data, typed.oneNameSecond.states, third, keys[2], builder);
        });
}

} // namespace

uint32_t NextKeysAfter(const FoldTable& folded, std::span<const WordCode> name, int character,
                       int reading, int letter) {
    uint32_t keys = 0;
    const auto add = [&](char16_t unit) {
        const char16_t key = FoldLetter(folded, unit);
        if (key < 0x80)
            keys |= uint32_t{1} << (key % 32);
    };
    // The syllable's next letter.
    if (const char16_t next = LetterOf(name[character], reading, letter + 1))
        add(next);
    // A reading's first letter, or the character itself, of the next name character: the one
    // right after, and the one a typed letter or digit moves on to past other characters.
    const auto addStarts = [&](size_t k) {
        const WordCode& wc = name[k];
        if (!wc.hasReadings())
            add(wc.iWord);
        for (int r = 0; r < wc.iCodeNum; ++r)
            add(LetterOf(wc, r, 0));
    };
    const auto after = static_cast<size_t>(character) + 1;
    const auto past = static_cast<size_t>(NextNameCharacter(name, character, WordCode{u'a'}));
    if (after < name.size())
        addStarts(after);
    if (past != after && past < name.size())
        addStarts(past);
    return keys;
}

void TwoKeyHits::start(const FoldTable& folded, const SearchData& data, char16_t first) {
    folded_ = &folded;
    data_ = &data;
    firstKeyStates(folded, data, first, firstKey_);
}

bool TwoKeyHits::match(char16_t second, TypedHit& hit, uint32_t& thirdKeys) {
    LevelBuilder builder(secondKey_);
    extendHit(*folded_, data_, firstKey_.states, WordCode{second}, second, builder);
    if (secondKey_.hits.empty())
        return false;
    hit = secondKey_.hits.front();
    thirdKeys = 0;
    for (const TypedState& state : secondKey_.states) {
        const SearchPos at{state.pos};
        thirdKeys |=
            NextKeysAfter(*folded_, data_->codes(), at.character(), at.reading(), at.letter());
    }
    return true;
}

FirstKeyResult& FirstKeys(SearchTree* tree, std::u16string_view text) {
    bool made = false;
    FirstKeyResult& result =
        tree->iFirstKeys.entry(tree->iRecordsVersion, tree->iMatchFunc, text, &made);
    if (made && text.size() == 1)
        firstLevel(tree, text[0], result.level);
    else if (made && text.size() == 2 && FirstKeyLists::covers(*tree, text[0]))
        listedSecondLevel(tree, text[0], text[1], result.level);
    else if (made)
        nextLevel(tree, FirstKeys(tree, text.substr(0, text.size() - 1)).level, text.back(),
                  result.level);
    return result;
}

const TypedLevel& TypedMatch(SearchTree* tree, std::u16string_view query) {
    TypedLevels& typed = tree->iTypedLevels;
    if (typed.generation != tree->iGeneration) {
        typed.clear();
        typed.generation = tree->iGeneration;
    }
    const auto shared =
        std::mismatch(typed.text.begin(), typed.text.end(), query.begin(), query.end());
    const size_t kept = static_cast<size_t>(shared.first - typed.text.begin());
    if (typed.levels.size() < query.size())
        typed.levels.resize(query.size());
    typed.kept[0] = nullptr;
    typed.kept[1] = nullptr;
    size_t next = std::max(kept, TypedLevels::kKeptLevels);
    if (query.size() > TypedLevels::kKeptLevels && tree->iFirstKeyLists.listsPairs(*tree, query)) {
        // Three keys or more start from the third level, made from the second-key lists.
        if (kept <= TypedLevels::kKeptLevels)
            listedThirdLevel(tree, query, typed.levels[TypedLevels::kKeptLevels]);
        next = std::max(kept, TypedLevels::kKeptLevels + 1);
    } else {
        // The kept levels are looked up each time: that marks them used, and one dropped from
        // the kept results since is made again. Longer queries start from the second level
        // alone.
        for (size_t k = query.size() == 1 ? 0 : 1;
             k < std::min(query.size(), TypedLevels::kKeptLevels); ++k)
            typed.kept[k] = &FirstKeys(tree, query.substr(0, k + 1)).level;
    }
    for (size_t k = next; k < query.size(); ++k)
        nextLevel(tree, typed.level(k - 1), query[k], typed.levels[k]);
    typed.text.assign(query);
    return typed.level(query.size() - 1);
}

} // namespace searchcore
