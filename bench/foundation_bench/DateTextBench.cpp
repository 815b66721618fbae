// SPDX-License-Identifier: GPL-3.0-or-later
// The recents list asks for one date text per visible row: dateToStringFriendCircle over 1,000
// call dates against a bare "HH:mm" of the same dates.
#include "DKVoip/Public/DateText/DateText.h"

#include "Platform/Foundation/Clock.h"

#include <QDateTime>
#include <QList>
#include <benchmark/benchmark.h>

namespace {

// One call every 13 minutes back from now: today, yesterday, the day before and older dates.
QList<QDateTime> callDates() {
    const qint64 now = platform::Clock::shared().nowMs();
    QList<QDateTime> dates;
    for (int i = 0; i < 1000; ++i)
        dates.append(QDateTime::fromMSecsSinceEpoch(now - qint64(i) * 13 * 60 * 1000));
    return dates;
}

void BM_DateToStringFriendCircle(benchmark::State& state) {
    const QList<QDateTime> dates = callDates();
    for (auto _ : state) {
        for (const QDateTime& date : dates)
            benchmark::DoNotOptimize(DateText::dateToStringFriendCircle(date));
    }
}
BENCHMARK(BM_DateToStringFriendCircle);

void BM_DateToStringFriendCircle_Baseline(benchmark::State& state) {
    const QList<QDateTime> dates = callDates();
    for (auto _ : state) {
        for (const QDateTime& date : dates)
            benchmark::DoNotOptimize(date.time().toString(QStringLiteral("HH:mm")));
    }
}
BENCHMARK(BM_DateToStringFriendCircle_Baseline);

} // namespace
