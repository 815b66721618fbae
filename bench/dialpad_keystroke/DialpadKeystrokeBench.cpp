// SPDX-License-Identifier: GPL-3.0-or-later
// Typing on the recents tab's dial pad over 10,000 seeded contacts loaded through the address-book
// model into the real search index: each key press from touch-down to the result table's
// visible rows rebuilt and painted, offscreen; beside the bare T9 search of the same texts on
// the same index. Each keystroke's mean time is a counter ("138_us").
#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "Platform/UI/TabBarController.h"
#include "bench/support/SeededContacts.h"
#include "support/contacts/ContactsWorld.h"
#include "support/ui/ScreenHarness.h"

#include <QCoreApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>

namespace {

constexpr int kContacts = 10000;
const QString kT9 = QStringLiteral("22233344455566677778889999");
const QStringList kTyped = {QStringLiteral("1380013"), QStringLiteral("9426")};

QList<platform::Person> people() {
    QList<platform::Person> list;
    int id = 1;
    for (const SeededContact& contact : seededContacts(kContacts, false))
        list << person(id++, contact.family, contact.given, contact.phones);
    return list;
}

// The window with the recents tab and its pad up, over the address book; made once and shared
// by the benchmarks (loading the book takes longer than a run), deleted when the application
// ends.
struct Stage {
    Stage() {
        if (!world.makeModel(people()))
            std::fprintf(stderr, "the address book did not load\n");
        auto screen = std::make_unique<LatestCallViewController>();
        recents = screen.get();
        std::vector<std::unique_ptr<ui::ViewController>> stacks;
        stacks.push_back(
            std::make_unique<BaseNavigationController>(std::make_unique<ui::ViewController>()));
        stacks.push_back(std::make_unique<BaseNavigationController>(std::move(screen)));
        auto tabs = std::make_unique<ui::TabBarController>();
        tabs->setViewControllers(std::move(stacks), false);
        tabs->setSelectedIndex(1);
        harness.window().setRootViewController(std::move(tabs));
        harness.settle();
        harness.notifications().post(QStringLiteral("Show Keyboard"));
        harness.settle();
    }
    ScreenHarness harness;
    ContactsWorld world;
    LatestCallViewController* recents = nullptr;
};

Stage* made = nullptr;

Stage& stage() {
    if (!made) {
        made = new Stage;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

// Per typed prefix, the total time and count of its keystrokes.
class KeystrokeTimes {
public:
    void add(const QString& typed, double seconds) {
        auto& [total, count] = totals_[typed];
        total += seconds;
        ++count;
    }
    void report(benchmark::State& state) const {
        for (const auto& [typed, entry] : totals_)
            state.counters[typed.toStdString() + "_us"] = entry.first / entry.second * 1e6;
    }

private:
    std::map<QString, std::pair<double, int>> totals_;
};

// Types every text key by key: `press(prefix)` timed, then `lift(prefix)`, false when the key
// was not taken; `clear()` after each text. Neither lift nor clear is timed.
void typeAll(benchmark::State& state, const std::function<void(const QString&)>& press,
             const std::function<bool(const QString&)>& lift, const std::function<void()>& clear) {
    using Clock = std::chrono::steady_clock;
    KeystrokeTimes times;
    for (auto _ : state) {
        double iteration = 0;
        for (const QString& text : kTyped) {
            for (qsizetype keys = 1; keys <= text.size(); ++keys) {
                const QString typed = text.left(keys);
                const auto start = Clock::now();
                press(typed);
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                iteration += seconds;
                times.add(typed, seconds);
                if (!lift(typed)) {
                    state.SkipWithError("a key press was not taken");
                    return;
                }
            }
            clear();
        }
        state.SetIterationTime(iteration);
    }
    times.report(state);
}

// Touch-down on the key of the prefix's last digit until the window's due updates, the
// result table's included, are painted.
void BM_DialpadKeystroke(benchmark::State& state) {
    Stage& on = stage();
    LatestCallViewController* screen = on.recents;
    ui::Button* key = nullptr;
    typeAll(
        state,
        [&](const QString& typed) {
            key = screen->keyboard()->keyFor(typed.right(1));
            QTest::mousePress(key, Qt::LeftButton, {}, key->rect().center());
            // The table is due for painting whatever changed; the window's update then paints
            // it once, with the key and the title.
            screen->tableview()->update();
            QCoreApplication::sendPostedEvents();
        },
        [&](const QString& typed) {
            QTest::mouseRelease(key, Qt::LeftButton, {}, key->rect().center());
            return screen->inputStr() == typed;
        },
        [&] {
            screen->inputClear();
            on.harness.settle();
        });
}

// The search the screen makes after each key, alone.
void BM_DialpadKeystroke_Baseline(benchmark::State& state) {
    SearchCoreManager& search = stage().world.search;
    QList<int> names;
    QList<int> phones;
    typeAll(
        state,
        [&](const QString& typed) {
            search.SearchWithFunc(kT9, typed, nullptr, names, &phones);
            benchmark::DoNotOptimize(names.size() + phones.size());
        },
        [](const QString&) { return true; }, [] {});
}

BENCHMARK(BM_DialpadKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialpadKeystroke_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
