// SPDX-License-Identifier: GPL-3.0-or-later
// UserDefaults::stringForKey (mutex, QSettings, registered fallback) against a QHash look-up.
#include "Platform/Foundation/UserDefaults.h"

#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kKeys = 200;
// Key100 is among the 200 keys written, so the timed look-up finds a stored value instead of the
// registered fallback.
const QString kKey = QStringLiteral("Area/Key100");

QString keyName(int i) {
    return QStringLiteral("Area/Key%1").arg(i);
}

void BM_UserDefaultsString(benchmark::State& state) {
    // The temporary directory gives each run a fresh settings file.
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath("dkvoip.plist"));
    for (int i = 0; i < kKeys; ++i)
        defaults.setValue(keyName(i), QStringLiteral("value %1").arg(i));
    // The writes are flushed before the timed loop, so only reads are on the clock.
    defaults.synchronize();
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.stringForKey(kKey));
}
BENCHMARK(BM_UserDefaultsString);

void BM_UserDefaultsString_Baseline(benchmark::State& state) {
    // The baseline holds the same 200 key and value pairs.
    QHash<QString, QVariant> values;
    for (int i = 0; i < kKeys; ++i)
        values.insert(keyName(i), QStringLiteral("value %1").arg(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(values.value(kKey).toString());
}
BENCHMARK(BM_UserDefaultsString_Baseline);

} // namespace
