// SPDX-License-Identifier: GPL-3.0-or-later
// Contact search on 1,000, 10,000 and 50,000 seeded contacts. Building the index; and typing
// texts never typed before in the process, key by key as a screen does it (the search with
// numbers, then the ranked ids and spellings of the eight visible rows), each in a fresh index
// (its book loaded as the program loads it, the search prepared) or right after an
// address-book change, so that nothing kept from earlier typing answers its first key; beside a
// plain scan of the same texts over precomputed spellings that puts the visible rows in order (the
// naive peer). Per size: the first keys' median, 90th percentile and worst (a fresh index's first
// keystroke among them), the same first key typed again (what the index kept, shown beside), the
// second keys' median, how many times faster than the peer's the whole typed texts are (every key
// summed; the median key's ratio shown beside), an address-book change's cost once the first-key
// lists are made, and the heap the index holds, alone and with its first-key lists and what it
// keeps once the first two keys of every text were typed again. Goal: first keys (90th percentile)
// under 0.5 ms at 10,000 contacts and 2 ms at 50,000 and no slower than the peer's; whole
// typed texts at least 10 times faster than the peer at 10,000; at most 40 MB at 50,000.
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "DKVoip/Public/SearchCore/TreeSearch.h"
#include "bench/search_index/NaiveSearch.h"
#include "bench/search_index/TypedQueries.h"
#include "bench/support/SeededContacts.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

using namespace searchcore;

namespace {

constexpr int kGoalContacts = 10000;
constexpr int kLargeContacts = 50000;
constexpr int kVisibleRows = 8;
constexpr double kGoalFirstKeyMs = 0.5;
constexpr double kLargeGoalFirstKeyMs = 2.0;
constexpr double kLargeGoalMemoryMb = 40.0;
// Texts typed per fresh index; each after the first follows an address-book change.
constexpr int kTextsPerIndex = 40;
const char* const kT9 = "22233344455566677778889999";
const char* const kDataFile = ":/bundle/multipy_unicode.dat";

const std::vector<SeededContact>& contacts(int count) {
    static std::map<int, std::vector<SeededContact>> made;
    auto [at, fresh] = made.try_emplace(count);
    if (fresh)
        at->second = seededContacts(count, true);
    return at->second;
}

void addAll(SearchCoreManager& manager, int count) {
    for (int id = 0; id < count; ++id)
        manager.AddContact(id, contacts(count)[id].fullName(), contacts(count)[id].phones);
}

// The book loaded as the program loads it: every contact filed, then the search prepared.
void loadBook(SearchCoreManager& manager, int count) {
    addAll(manager, count);
    manager.PrepareSearch();
}

// An index that serves only for readings (the peer's spellings, the typed texts).
const SearchCoreManager& readings() {
    static const SearchCoreManager manager(kDataFile);
    return manager;
}

const NaiveSearch& naivePeer(int count) {
    static std::map<int, std::unique_ptr<NaiveSearch>> made;
    std::unique_ptr<NaiveSearch>& naive = made[count];
    if (!naive) {
        std::vector<NaiveSearch::Contact> list;
        for (int id = 0; id < count; ++id)
            list.push_back({id, contacts(count)[id].fullName(), contacts(count)[id].phones});
        naive = std::make_unique<NaiveSearch>(readings().iSearchTree, list);
    }
    return *naive;
}

// The texts of one pad and book size, never the same twice in the process.
TypedQueries& queries(int count, bool t9) {
    static std::map<std::pair<int, bool>, std::unique_ptr<TypedQueries>> made;
    std::unique_ptr<TypedQueries>& typed = made[{count, t9}];
    if (!typed)
        typed = std::make_unique<TypedQueries>(readings().iSearchTree, contacts(count), t9,
                                               static_cast<unsigned>(count) + (t9 ? 1 : 0));
    return *typed;
}

double percentile(std::vector<double> ms, double fraction) {
    if (ms.empty())
        return 0;
    const auto at = ms.begin() + static_cast<std::ptrdiff_t>(fraction * (ms.size() - 1));
    std::nth_element(ms.begin(), at, ms.end());
    return *at;
}

template <class Keystroke> double timed(Keystroke&& keystroke) {
    const auto start = std::chrono::steady_clock::now();
    keystroke();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct TypingTimes {
    std::vector<double> firstKeys; // nothing kept from earlier typing answers them
    std::vector<double> all;
    std::vector<double> wholeTexts; // every key of one text
    std::vector<double> secondKeys;
};

// One keystroke as a screen makes it: the search into the screen's lists, then the visible
// rows' ids and spellings.
void ourKeystroke(SearchCoreManager& manager, const QString& function, const QString& typed) {
    static RankedHits names;
    static QList<int> phones;
    manager.SearchWithFunc(function, typed, nullptr, names, &phones);
    QString pinYin;
    QList<int> matchPos;
    for (int row = 0; row < std::min(kVisibleRows, names.size()); ++row)
        manager.GetPinYin(names.at(row), pinYin, matchPos);
    benchmark::DoNotOptimize(pinYin.size());
    benchmark::DoNotOptimize(phones.size());
}

void naiveKeystroke(const NaiveSearch& naive, bool t9, const QString& typed) {
    const NaiveSearch::Result result = naive.search(typed.toStdU16String(), t9, kVisibleRows);
    benchmark::DoNotOptimize(result.rows.data());
    benchmark::DoNotOptimize(result.numberHits);
}

// Every key of `text`, in our index and in the peer.
void typeText(SearchCoreManager& manager, const NaiveSearch& naive, const QString& function,
              const QString& text, TypingTimes& ours, TypingTimes& peer) {
    const bool t9 = !function.isEmpty();
    double ourWhole = 0;
    double peerWhole = 0;
    for (qsizetype keys = 1; keys <= text.size(); ++keys) {
        const QString typed = text.left(keys);
        const double ourMs = timed([&] { ourKeystroke(manager, function, typed); });
        const double peerMs = timed([&] { naiveKeystroke(naive, t9, typed); });
        for (auto [times, ms] : {std::pair{&ours, ourMs}, std::pair{&peer, peerMs}}) {
            times->all.push_back(ms);
            if (keys == 1)
                times->firstKeys.push_back(ms);
            if (keys == 2)
                times->secondKeys.push_back(ms);
        }
        ourWhole += ourMs;
        peerWhole += peerMs;
    }
    ours.wholeTexts.push_back(ourWhole);
    peer.wholeTexts.push_back(peerWhole);
}

double heapMb() {
    return double(mallinfo2().uordblks) / (1 << 20);
}

// Per iteration a fresh index of the book; before each text but the first an address-book
// change (one contact stored again as it was). After each text its first key again, which the
// index may answer from what it kept.
void typeAll(benchmark::State& state, const QString& function) {
    const int count = static_cast<int>(state.range(0));
    const NaiveSearch& naive = naivePeer(count);
    TypedQueries& texts = queries(count, !function.isEmpty());
    TypingTimes ours;
    TypingTimes peer;
    std::vector<double> againFirstKeys;
    std::vector<double> freshFirstKeys; // the first keystroke of each fresh index
    double indexMb = 0;
    double memoryMb = 0;
    std::vector<double> bookChanges;
    double listsMb = 0; // of memoryMb: the first-key lists
    double keptMb = 0;  // and the results kept of earlier typing
    int changed = 0;
    for (auto _ : state) {
        const double heapBefore = heapMb();
        auto manager = std::make_unique<SearchCoreManager>(kDataFile);
        loadBook(*manager, count);
        indexMb = std::max(indexMb, heapMb() - heapBefore);
        QStringList typedTexts;
        for (int k = 0; k < kTextsPerIndex; ++k) {
            if (k > 0) {
                changed = (changed + 7919) % count;
                bookChanges.push_back(timed([&] {
                    manager->ReplaceContact(changed, contacts(count)[changed].fullName(),
                                            contacts(count)[changed].phones);
                }));
            }
            const QString text = texts.next();
            typedTexts.append(text);
            typeText(*manager, naive, function, text, ours, peer);
            if (k == 0)
                freshFirstKeys.push_back(ours.firstKeys.back());
            againFirstKeys.push_back(
                timed([&] { ourKeystroke(*manager, function, text.left(1)); }));
        }
        // What the index keeps grows while the book stays the same.
        for (const QString& text : typedTexts) {
            ourKeystroke(*manager, function, text.left(1));
            ourKeystroke(*manager, function, text.left(2));
        }
        memoryMb = std::max(memoryMb, heapMb() - heapBefore);
        const SearchTree& tree = manager->iSearchTree;
        listsMb = std::max(listsMb, double(tree.iFirstKeyLists.memoryUsed()) / (1 << 20));
        keptMb = std::max(keptMb, double(tree.iFirstKeys.memoryUsed()) / (1 << 20));
    }
    const double firstKey = percentile(ours.firstKeys, 0.9);
    const double naiveFirstKey = percentile(peer.firstKeys, 0.9);
    const double ourWhole = std::accumulate(ours.wholeTexts.begin(), ours.wholeTexts.end(), 0.0);
    const double peerWhole = std::accumulate(peer.wholeTexts.begin(), peer.wholeTexts.end(), 0.0);
    const double median = percentile(ours.all, 0.5);
    const double naiveMedian = percentile(peer.all, 0.5);
    const double speedup = median > 0 ? naiveMedian / median : 0;
    const double textSpeedup = ourWhole > 0 ? peerWhole / ourWhole : 0;
    state.counters["texts"] = double(ours.wholeTexts.size());
    state.counters["first_key_p90_ms"] = firstKey;
    state.counters["first_key_median_ms"] = percentile(ours.firstKeys, 0.5);
    state.counters["first_key_max_ms"] = percentile(ours.firstKeys, 1.0);
    state.counters["fresh_first_key_max_ms"] = percentile(freshFirstKeys, 1.0);
    state.counters["kept_first_key_median_ms"] = percentile(againFirstKeys, 0.5);
    state.counters["naive_first_key_p90_ms"] = naiveFirstKey;
    state.counters["naive_first_key_median_ms"] = percentile(peer.firstKeys, 0.5);
    state.counters["second_key_median_ms"] = percentile(ours.secondKeys, 0.5);
    state.counters["naive_second_key_median_ms"] = percentile(peer.secondKeys, 0.5);
    state.counters["median_ms"] = median;
    state.counters["naive_median_ms"] = naiveMedian;
    state.counters["x_faster_than_naive"] = speedup;
    state.counters["text_median_ms"] = percentile(ours.wholeTexts, 0.5);
    state.counters["naive_text_median_ms"] = percentile(peer.wholeTexts, 0.5);
    state.counters["text_x_faster_than_naive"] = textSpeedup;
    state.counters["book_change_median_ms"] = percentile(bookChanges, 0.5);
    state.counters["book_change_max_ms"] = percentile(bookChanges, 1.0);
    state.counters["index_mb"] = indexMb;
    state.counters["memory_mb"] = memoryMb;
    state.counters["first_key_lists_mb"] = listsMb;
    state.counters["kept_mb"] = keptMb;
    const bool fast = firstKey <= naiveFirstKey;
    if (count == kGoalContacts) {
        // The whole texts' goal is judged beside it, from text_x_faster_than_naive.
        const bool met = firstKey < kGoalFirstKeyMs && fast;
        state.counters["goal_met"] = met ? 1 : 0;
    } else if (count == kLargeContacts) {
        const bool met = firstKey < kLargeGoalFirstKeyMs && fast && memoryMb <= kLargeGoalMemoryMb;
        state.counters["goal_met"] = met ? 1 : 0;
    }
}

// The book loaded (the search prepared); the timed rebuilds are warm; the first build of a
// fresh manager goes to "first_build_ms", the search's preparation in it to "prepare_ms".
void BM_IndexBuild(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SearchCoreManager manager(kDataFile);
    QElapsedTimer first;
    first.start();
    addAll(manager, count);
    const qint64 filed = first.nsecsElapsed();
    manager.PrepareSearch();
    state.counters["first_build_ms"] = double(first.nsecsElapsed()) / 1e6;
    state.counters["prepare_ms"] = double(first.nsecsElapsed() - filed) / 1e6;
    for (auto _ : state) {
        state.PauseTiming();
        manager.Reset();
        state.ResumeTiming();
        loadBook(manager, count);
    }
}

// Storing the same records with the readings of every character, without candidate lists.
void BM_IndexBuild_Baseline(benchmark::State& state) {
    const int count = kGoalContacts;
    const SearchCoreManager& manager = readings();
    for (auto _ : state) {
        std::vector<std::pair<SearchData, std::vector<WordCode>>> records;
        records.reserve(count);
        for (int id = 0; id < count; ++id) {
            SearchData data;
            data.iId = id;
            data.iName = SearchCoreManager::string_u2char(contacts(count)[id].fullName());
            data.iPhones = SearchCoreManager::string_u2char(contacts(count)[id].phones.join("/"));
            std::vector<WordCode> codes;
            for (const char16_t c : data.iName)
                codes.push_back(Word2Code(manager.iSearchTree, c));
            records.emplace_back(std::move(data), std::move(codes));
        }
        benchmark::DoNotOptimize(records.data());
    }
}

void BM_T9Keystroke(benchmark::State& state) {
    typeAll(state, kT9);
}
void BM_PinYinKeystroke(benchmark::State& state) {
    typeAll(state, "");
}

} // namespace

BENCHMARK(BM_IndexBuild)->Arg(kGoalContacts)->Arg(kLargeContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T9Keystroke)
    ->Arg(1000)
    ->Arg(kGoalContacts)
    ->Arg(kLargeContacts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinYinKeystroke)
    ->Arg(1000)
    ->Arg(kGoalContacts)
    ->Arg(kLargeContacts)
    ->Unit(benchmark::kMillisecond);
