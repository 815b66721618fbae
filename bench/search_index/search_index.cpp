// SPDX-License-Identifier: GPL-3.0-or-later
// Contact search on 10,000 seeded contacts: building the index, and each keystroke of T9 and
// pinyin typing (search plus the spelling of the eight visible rows) against a scan of every
// contact with the same matcher. Goal: a median under 1 ms per keystroke.
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "DKVoip/Public/SearchCore/TreeSearch.h"
#include "bench/support/SeededContacts.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace searchcore;

namespace {

constexpr int kContacts = 10000;
constexpr int kVisibleRows = 8;
constexpr double kGoalMs = 1.0;
const char* const kT9 = "22233344455566677778889999";
const char* const kDataFile = ":/bundle/multipy_unicode.dat";

const std::vector<SeededContact>& contacts() {
    static const std::vector<SeededContact> all = seededContacts(kContacts, true);
    return all;
}

SearchCoreManager& filledManager() {
    static SearchCoreManager manager(kDataFile);
    static const bool filled = [] {
        for (int id = 0; id < kContacts; ++id)
            manager.AddContact(id, contacts()[id].fullName(), contacts()[id].phones);
        return true;
    }();
    (void)filled;
    return manager;
}

// Typing sequences: every prefix is one keystroke.
const QStringList kT9Typed = {"94264726", "54",   "7426", "2663", "9364", "86653", "13800",
                              "18612",    "4826", "7778", "9999", "3264", "626",   "5433"};
const QStringList kPinYinTyped = {"zhangsan", "lw",    "wangfang", "tomlee", "chenj", "zs",
                                  "liuyang",  "xingz", "chongq",   "anna",   "dw",    "zengl"};

struct KeystrokeTimes {
    std::vector<double> ms;
    double median() {
        if (ms.empty())
            return 0;
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        return ms[ms.size() / 2];
    }
};

// One keystroke: the search, then the spelling of the visible rows.
void keystroke(SearchCoreManager& manager, const QString& function, const QString& typed,
               const std::vector<int>* every, KeystrokeTimes& times) {
    const auto start = std::chrono::steady_clock::now();
    QList<int> nameMatch;
    QList<int> phoneMatch;
    if (every) {
        manager.SetMatchFunction(function);
        Array<int> names;
        Array<int> phones;
        Tree_Search(&manager.iSearchTree, SearchCoreManager::string_u2char(typed), every, &names,
                    &phones);
        SearchCoreManager::ArrayToNSArray(names, nameMatch);
    } else {
        manager.SearchWithFunc(function, typed, nullptr, nameMatch, &phoneMatch);
    }
    QString pinYin;
    QList<int> matchPos;
    for (int row = 0; row < std::min<int>(kVisibleRows, nameMatch.size()); ++row)
        manager.GetPinYin(nameMatch[row], pinYin, matchPos);
    benchmark::DoNotOptimize(nameMatch.size());
    times.ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
}

void typeAll(benchmark::State& state, const QString& function, const QStringList& sequences,
             bool scanEveryContact) {
    SearchCoreManager& manager = filledManager();
    std::vector<int> every(kContacts);
    for (int id = 0; id < kContacts; ++id)
        every[id] = id;
    KeystrokeTimes times;
    for (auto _ : state) {
        for (const QString& sequence : sequences) {
            for (qsizetype keys = 1; keys <= sequence.size(); ++keys)
                keystroke(manager, function, sequence.left(keys),
                          scanEveryContact ? &every : nullptr, times);
        }
    }
    const double median = times.median();
    state.counters["median_ms"] = median;
    if (!scanEveryContact)
        state.counters["goal_met"] = median < kGoalMs ? 1 : 0;
}

void addAll(SearchCoreManager& manager) {
    for (int id = 0; id < kContacts; ++id)
        manager.AddContact(id, contacts()[id].fullName(), contacts()[id].phones);
}

// The timed rebuilds are warm; the first build of a fresh manager goes to "first_build_ms".
void BM_IndexBuild(benchmark::State& state) {
    SearchCoreManager manager(kDataFile);
    QElapsedTimer first;
    first.start();
    addAll(manager);
    state.counters["first_build_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        state.PauseTiming();
        manager.Reset();
        state.ResumeTiming();
        addAll(manager);
    }
}

// Storing the same records with the readings of every character, without candidate lists.
void BM_IndexBuild_Baseline(benchmark::State& state) {
    const SearchCoreManager& manager = filledManager();
    for (auto _ : state) {
        std::vector<std::pair<SearchData, std::vector<WordCode>>> records;
        records.reserve(kContacts);
        for (int id = 0; id < kContacts; ++id) {
            SearchData data;
            data.iId = id;
            data.iName = SearchCoreManager::string_u2char(contacts()[id].fullName());
            data.iPhones = SearchCoreManager::string_u2char(contacts()[id].phones.join("/"));
            std::vector<WordCode> codes;
            for (const char16_t c : data.iName)
                codes.push_back(Word2Code(manager.iSearchTree, c));
            records.emplace_back(std::move(data), std::move(codes));
        }
        benchmark::DoNotOptimize(records.data());
    }
}

void BM_T9Keystroke(benchmark::State& state) {
    typeAll(state, kT9, kT9Typed, false);
}
void BM_T9Keystroke_Baseline(benchmark::State& state) {
    typeAll(state, kT9, kT9Typed, true);
}
void BM_PinYinKeystroke(benchmark::State& state) {
    typeAll(state, "", kPinYinTyped, false);
}
void BM_PinYinKeystroke_Baseline(benchmark::State& state) {
    typeAll(state, "", kPinYinTyped, true);
}

} // namespace

BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T9Keystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T9Keystroke_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinYinKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinYinKeystroke_Baseline)->Unit(benchmark::kMillisecond);
