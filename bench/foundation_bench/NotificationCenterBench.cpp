// SPDX-License-Identifier: GPL-3.0-or-later
// Posting to ten observers against calling ten std::functions directly.
#include "Platform/Foundation/NotificationCenter.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kObservers = 10;

void BM_NotificationPost(benchmark::State& state) {
    platform::NotificationCenter center;
    int calls = 0;
    // Every observer is registered against this one owner, which lives until the function returns.
    QObject owner;
    for (int i = 0; i < kObservers; ++i)
        center.addObserver("VoIPEventNotification", &owner,
                           [&calls](const platform::Notification&) { ++calls; });
    // The baseline builds the identical notification, so the two benches differ only in how it
    // reaches the ten callbacks.
    const platform::Notification notification{"VoIPEventNotification", {}, {{"KVoIPEvent", 3}}};
    for (auto _ : state)
        center.post(notification);
    // Passing calls here keeps the counting lambdas from being treated as having no effect.
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_NotificationPost);

void BM_NotificationPost_Baseline(benchmark::State& state) {
    int calls = 0;
    std::vector<std::function<void(const platform::Notification&)>> observers;
    for (int i = 0; i < kObservers; ++i)
        observers.emplace_back([&calls](const platform::Notification&) { ++calls; });
    const platform::Notification notification{"VoIPEventNotification", {}, {{"KVoIPEvent", 3}}};
    for (auto _ : state) {
        for (const auto& observer : observers)
            observer(notification);
        // ClobberMemory makes the writes to calls happen on each iteration, so the direct calls
        // cannot be folded away.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_NotificationPost_Baseline);

} // namespace
