// SPDX-License-Identifier: GPL-3.0-or-later
// From the opener sequence (create, present, record, call out, with a recording engine) to the
// first paint of the call screen showing its first calling frame, offscreen; beside presenting
// a plain screen with one full-screen image the same way. Pictures are drawn once per process,
// so each benchmark's first open is reported apart ("cold_ms"); the timed ones are warm. The
// call screen opens over 0 recorded calls, one page of them, 10k and 100k; its warm open at
// each size is printed against the empty history and against one page (the goal: flat from one
// page on, at most 1.2x). An empty history shows no rows at all, so the step from it to one
// page is the cost of the visible rows' widgets.
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Public/AddressBook/ContactIndex.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/Database/CallRunPages.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "support/FakeAddressBook.h"
#include "support/FakeVoIPEngine.h"
#include "support/ui/ScreenHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

class NoIndex : public ContactIndex {
public:
    void AddContact(int, const QString&, const QStringList&) override {}
    void ReplaceContact(int, const QString&, const QStringList&) override {}
    void DeleteContact(int) override {}
};

// `count` calls to numbers cycling through 500, in one transaction.
void seedCalls(DKDatabase& store, int count) {
    sqlite3* db = store.database();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into zlcall (address, date, duration, flags) values (?, ?, 30, 5)",
                       -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
        const QByteArray address = QByteArray::number(13800000000LL + i % 500);
        sqlite3_bind_text(insert, 1, address.constData(), int(address.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, 1'700'000'000'000LL + i * 60000LL);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

// The window, its fakes, a recording engine, a call store holding `calls` records and an
// empty address book.
class Stage {
public:
    explicit Stage(int calls = 0)
        : store_(DKDatabase::open(dir_.filePath("ZLCall.db"))), storeScope_(*store_),
          contacts_(ContactManager::create(book_.factory(), index_)), contactsScope_(*contacts_) {
        seedCalls(*store_, calls);
        engine_.setOnline(true);
        auto root = std::make_unique<ui::ViewController>();
        presenter = root.get();
        harness.window().setRootViewController(std::move(root));
    }
    // Presents `screen`'s opener sequence, lets the slide finish and paints the window.
    void paintPresented() {
        harness.advance(300);
        QPixmap target(harness.window().size());
        harness.window().render(&target);
        benchmark::DoNotOptimize(target);
    }
    void close() {
        presenter->dismiss(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScreenHarness harness;
    ui::ViewController* presenter = nullptr;

private:
    QTemporaryDir dir_;
    FakeVoIPEngine engine_;
    platform::ScopedShared<VoIPEngine> engineScope_{engine_};
    std::unique_ptr<DKDatabase> store_;
    platform::ScopedShared<DKDatabase> storeScope_;
    FakeAddressBook book_;
    NoIndex index_;
    std::unique_ptr<ContactManager> contacts_;
    platform::ScopedShared<ContactManager> contactsScope_;
};

void openCall(Stage& stage) {
    ZLCall record;
    record.address = QStringLiteral("13800138000");
    record.date = 1;
    CallViewController* call =
        CallViewController::open(stage.presenter, record.address, QStringLiteral("张三"), record);
    stage.paintPresented();
    benchmark::DoNotOptimize(call->flag());
}

// A plain screen whose view is one full-screen picture the call screen does not use.
void openPlain(Stage& stage) {
    auto screen = std::make_unique<ui::ViewController>();
    auto* image = new ui::ImageView(QRectF(0, 0, 320, 568));
    image->setImage(ui::Images::named(QStringLiteral("call_keyboard_bg_Iphone4")));
    screen->view()->addSubview(image);
    stage.presenter->present(std::move(screen), true);
    stage.paintPresented();
}

// Times `open` per iteration, the close outside the timing; the first open of the process
// goes to the "cold_ms" counter. The warm mean in ms.
double measure(benchmark::State& state, void (*open)(Stage&), double& coldMs, int calls = 0) {
    Stage stage(calls);
    if (coldMs < 0) {
        QElapsedTimer cold;
        cold.start();
        open(stage);
        coldMs = double(cold.nsecsElapsed()) / 1e6;
        stage.close();
    }
    qint64 warmNs = 0;
    for (auto _ : state) {
        QElapsedTimer warm;
        warm.start();
        open(stage);
        warmNs += warm.nsecsElapsed();
        state.PauseTiming();
        stage.close();
        state.ResumeTiming();
    }
    state.counters["cold_ms"] = coldMs;
    return state.iterations() ? double(warmNs) / 1e6 / double(state.iterations()) : 0;
}

constexpr int kOnePage = CallRunPages::kDefaultPageSize;

// The warm open per history size from each size's last (the reported) run, printed against the
// empty history and against one page when the process ends, after the benchmark's own table.
class HistoryRatios {
public:
    ~HistoryRatios() {
        printAgainst(0, "the empty history");
        printAgainst(kOnePage, "one page");
        std::fflush(stdout);
    }
    void record(int calls, double warmMs) { warmMs_[calls] = warmMs; }

private:
    void printAgainst(int baseCalls, const char* baseName) const {
        const auto base = warmMs_.find(baseCalls);
        if (base == warmMs_.end() || base->second <= 0)
            return;
        for (const auto& [calls, ms] : warmMs_) {
            if (calls > baseCalls)
                std::printf("CallScreenOpen at %d calls: %.2fx %s\n", calls, ms / base->second,
                            baseName);
        }
    }

    std::map<int, double> warmMs_;
};

HistoryRatios historyRatios;

void BM_CallScreenOpen(benchmark::State& state) {
    static double coldMs = -1;
    const int calls = int(state.range(0));
    historyRatios.record(calls, measure(state, openCall, coldMs, calls));
}

void BM_CallScreenOpen_Baseline(benchmark::State& state) {
    static double coldMs = -1;
    measure(state, openPlain, coldMs);
}

BENCHMARK(BM_CallScreenOpen)
    ->Arg(0)
    ->Arg(kOnePage)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallScreenOpen_Baseline)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
