// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a 200-entry dictionary into QVariants against a bare libxml2 parse of the same bytes.
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Xml.h"

#include <benchmark/benchmark.h>

namespace {

// Entry types cycle by i % 4: string, int, bool, double. The bool is i % 8 == 2, so key2 is true,
// key6 false and key10 true again.
QByteArray document() {
    QVariantMap map;
    for (int i = 0; i < 200; ++i) {
        switch (i % 4) {
        case 0:
            map.insert(QStringLiteral("key%1").arg(i), QStringLiteral("text value %1").arg(i));
            break;
        case 1:
            map.insert(QStringLiteral("key%1").arg(i), i);
            break;
        case 2:
            map.insert(QStringLiteral("key%1").arg(i), i % 8 == 2);
            break;
        default:
            map.insert(QStringLiteral("key%1").arg(i), i * 0.5);
        }
    }
    // Both benches read these same bytes, written once outside the timed loop.
    return platform::PropertyList::write(map);
}

void BM_PropertyListRead(benchmark::State& state) {
    const QByteArray bytes = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::PropertyList::read(bytes));
}
BENCHMARK(BM_PropertyListRead);

void BM_PropertyListRead_Baseline(benchmark::State& state) {
    const QByteArray bytes = document();
    for (auto _ : state) {
        // The baseline only builds the libxml2 tree, with the same parse options, and converts
        // nothing to QVariants.
        xmlDoc* doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                    platform::xml::safeParseOptions());
        benchmark::DoNotOptimize(doc);
        // Freeing the tree on each iteration keeps memory flat over the run.
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_PropertyListRead_Baseline);

} // namespace
