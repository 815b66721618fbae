// SPDX-License-Identifier: GPL-3.0-or-later
// The call-history store: 1,000 addCall on a fresh file, and reading 10,000 rows, against the
// same work as bare prepared SQLite statements.
#include "BenchDir.h"
#include "DKVoip/Public/Database/DKDatabase.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Each timed round of BM_AddCalls makes 1,000 calls on a new file, while the read benchmarks fill
// one file with 10,000 rows once and read all of them in every round.
constexpr int kInserts = 1000;
constexpr int kRows = 10000;

// The address pads i % 5000 to four digits, so i = 7 and i = 5007 both give "13800130007" and
// addresses repeat every 5,000 calls. The date moves one minute (60,000 ms) per i from a fixed
// base, the duration cycles through 0..599, and the flags are always 5.
ZLCall callNumber(int i) {
    ZLCall call;
    call.address = QStringLiteral("1380013%1").arg(i % 5000, 4, 10, QLatin1Char('0'));
    call.date = 1'700'000'000'000ULL + quint64(i) * 60'000;
    call.duration = quint32(i % 600);
    call.flags = 5;
    return call;
}

// A store on a new file with its table, made outside the timed part.
class FreshStores {
public:
    // The timer is paused while the store is opened, so creating the file and its table is left
    // out of the measurement. round_ makes each file name new, calls-0.db, calls-1.db and so on,
    // so no round starts on rows left by an earlier one.
    std::unique_ptr<DKDatabase> next(benchmark::State& state) {
        state.PauseTiming();
        auto store = DKDatabase::open(dir_.filePath(QStringLiteral("calls-%1.db").arg(round_++)));
        state.ResumeTiming();
        return store;
    }

private:
    // Every round's file lives in this one directory, which stays as long as the FreshStores
    // object.
    const QTemporaryDir dir_ = makeBenchDir();
    int round_ = 0;
};

// Each round runs addCall 1,000 times on an empty store. The store is released at the end of the
// loop body, which is still inside the timed part.
void BM_AddCalls(benchmark::State& state) {
    FreshStores stores;
    for (auto _ : state) {
        const auto store = stores.next(state);
        for (int i = 0; i < kInserts; ++i)
            store->addCall(callNumber(i));
    }
}
BENCHMARK(BM_AddCalls)->Unit(benchmark::kMillisecond);

// Runs the same inserts on the same store's connection with one prepared statement. There is no
// begin/commit here, so SQLite's autocommit makes each step its own transaction.
void BM_AddCalls_Baseline(benchmark::State& state) {
    FreshStores stores;
    for (auto _ : state) {
        const auto made = stores.next(state); // the same file and table, used bare
        sqlite3* db = made->database();
        sqlite3_stmt* insert = nullptr;
        // Preparing the statement happens inside the timed loop, so every round pays for it once
        // per fresh file.
        sqlite3_prepare_v2(db,
                           "insert into zlcall (address, date, duration, flags) "
                           "values (?, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (int i = 0; i < kInserts; ++i) {
            const ZLCall call = callNumber(i);
            const QByteArray address = call.address.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `address` is
            // destroyed at the end of each pass.
            sqlite3_bind_text(insert, 1, address.constData(), int(address.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, qint64(call.date));
            sqlite3_bind_int64(insert, 3, call.duration);
            sqlite3_bind_int64(insert, 4, call.flags);
            sqlite3_step(insert);
            // The reset lets the same statement run again for the next row. All four values are
            // bound again anyway.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
}
BENCHMARK(BM_AddCalls_Baseline)->Unit(benchmark::kMillisecond);

// A store holding kRows calls, filled in one transaction.
std::unique_ptr<DKDatabase> filledStore(const QTemporaryDir& dir) {
    // Wrapping the 10,000 addCall in one explicit transaction keeps setup short, since otherwise
    // each row would commit on its own. All of this runs before the timed loop.
    auto store = DKDatabase::open(dir.filePath(QStringLiteral("read.db")));
    sqlite3_exec(store->database(), "begin", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i)
        store->addCall(callNumber(i));
    sqlite3_exec(store->database(), "commit", nullptr, nullptr, nullptr);
    return store;
}

// Every round reads the whole 10,000-row table from the same filled store.
void BM_ReadAllZLCalls(benchmark::State& state) {
    const QTemporaryDir dir = makeBenchDir();
    const auto store = filledStore(dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->readAllZLCalls());
}
BENCHMARK(BM_ReadAllZLCalls)->Unit(benchmark::kMillisecond);

void BM_ReadAllZLCalls_Baseline(benchmark::State& state) {
    const QTemporaryDir dir = makeBenchDir();
    const auto store = filledStore(dir);
    for (auto _ : state) {
        QList<ZLCall> calls;
        sqlite3_stmt* select = nullptr;
        // Rows come back with the highest rowid first.
        sqlite3_prepare_v2(store->database(),
                           "select rowid, address, date, duration, flags from zlcall "
                           "order by rowid desc",
                           -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            ZLCall call;
            call.rowid = quint32(sqlite3_column_int64(select, 0));
            // sqlite3_column_bytes is called after sqlite3_column_text, so it returns the length
            // of the UTF-8 text just fetched.
            call.address =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                  sqlite3_column_bytes(select, 1));
            call.date = quint64(sqlite3_column_int64(select, 2));
            call.duration = quint32(sqlite3_column_int64(select, 3));
            call.flags = qint32(sqlite3_column_int64(select, 4));
            calls.append(call);
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(calls);
    }
}
BENCHMARK(BM_ReadAllZLCalls_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
