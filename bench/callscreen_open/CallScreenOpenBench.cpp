// SPDX-License-Identifier: GPL-3.0-or-later
// From the opener sequence (create, present, record, call out, with a recording engine) to the
// first paint of the call screen showing its first calling frame, offscreen; beside presenting
// a plain screen with one full-screen image the same way. Pictures are drawn once per process,
// so each benchmark's first open is reported apart ("cold_ms"); the timed ones are warm.
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Public/AddressBook/ContactIndex.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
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

namespace {

class NoIndex : public ContactIndex {
public:
    void AddContact(int, const QString&, const QStringList&) override {}
    void ReplaceContact(int, const QString&, const QStringList&) override {}
    void DeleteContact(int) override {}
};

// The window, its fakes, a recording engine, an empty call store and address book.
class Stage {
public:
    Stage()
        : store_(DKDatabase::open(dir_.filePath("ZLCall.db"))), storeScope_(*store_),
          contacts_(ContactManager::create(book_.factory(), index_)), contactsScope_(*contacts_) {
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
// goes to the "cold_ms" counter.
void measure(benchmark::State& state, void (*open)(Stage&), double& coldMs) {
    Stage stage;
    if (coldMs < 0) {
        QElapsedTimer cold;
        cold.start();
        open(stage);
        coldMs = double(cold.nsecsElapsed()) / 1e6;
        stage.close();
    }
    for (auto _ : state) {
        open(stage);
        state.PauseTiming();
        stage.close();
        state.ResumeTiming();
    }
    state.counters["cold_ms"] = coldMs;
}

void BM_CallScreenOpen(benchmark::State& state) {
    static double coldMs = -1;
    measure(state, openCall, coldMs);
}

void BM_CallScreenOpen_Baseline(benchmark::State& state) {
    static double coldMs = -1;
    measure(state, openPlain, coldMs);
}

BENCHMARK(BM_CallScreenOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallScreenOpen_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
