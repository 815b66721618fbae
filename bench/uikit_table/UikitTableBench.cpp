// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 subtitle rows: the time to show them (construct, data source, show, first paint) and
// to scroll one screen's worth with painting, for ui::TableView beside a QListWidget of 10,000
// items and a QListView over a model that makes each row's text on demand, in the same run;
// counters give the widgets alive after showing and scrolling.
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Shared by all three widgets, so each benchmark shows and scrolls the same 10,000 rows.
constexpr int kRows = 10000;

class Rows : public ui::TableViewDataSource {
public:
    int numberOfRows(ui::TableView*, int) override { return kRows; }
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override {
        // Reuses a cell the table already has under "row"; a new cell gets the same identifier, so
        // it can be dequeued later.
        ui::TableViewCell* cell = table->dequeueReusableCell("row");
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, "row");
        cell->textLabel()->setText(QStringLiteral("联系人 %1").arg(ip.row));
        // Zero-padded to eight digits: row 42 gives "13800000042", eleven characters like the
        // QListWidget items.
        cell->detailTextLabel()->setText(QStringLiteral("138%1").arg(ip.row, 8, 10, QChar('0')));
        return cell;
    }
};

// The rows as a model: texts made when the view asks, every row the same height.
class RowsModel : public QAbstractListModel {
public:
    // A valid parent has no children, so the model stays a flat list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const int row = index.row();
        // The same two-line text the QListWidget baseline stores, so both views draw identical
        // rows.
        return QStringLiteral("联系人 %1\n138%2").arg(row).arg(row, 8, 10, QChar('0'));
    }
};

void setUpListView(QListView& view, RowsModel& model) {
    view.resize(320, 568);
    // Lets the view take one row's size for all rows instead of measuring each of the 10,000.
    view.setUniformItemSizes(true);
    view.setModel(&model);
}

// Renders the widget once, as the first paint on screen would.
void paint(QWidget& widget) {
    QPixmap target(widget.size());
    widget.render(&target);
    // Keeps the rendered pixmap from being treated as unused, so the paint stays in the timed
    // work.
    benchmark::DoNotOptimize(target);
}

void BM_TableShow(benchmark::State& state) {
    Rows rows;
    int alive = 0;
    for (auto _ : state) {
        // Built inside the loop, so each iteration times construction, loading, showing, the first
        // paint and destruction.
        ui::TableView table(QRectF(0, 0, 320, 568));
        table.setRowHeight(60);
        table.setDataSource(&rows);
        table.reloadData();
        table.show();
        paint(table);
        // Only the last iteration's count reaches the counter.
        alive = table.widgetCountForTesting();
    }
    state.counters["widgets"] = alive;
}

void BM_TableShow_Baseline(benchmark::State& state) {
    int alive = 0;
    for (auto _ : state) {
        QListWidget list;
        list.resize(320, 568);
        for (int i = 0; i < kRows; ++i)
            list.addItem(QStringLiteral("联系人 %1\n138%2").arg(i).arg(i, 8, 10, QChar('0')));
        list.show();
        paint(list);
        // For the baseline this is the item count, which is always kRows.
        alive = list.count();
    }
    state.counters["widgets"] = alive;
}

void BM_TableScroll(benchmark::State& state) {
    Rows rows;
    ui::TableView table(QRectF(0, 0, 320, 568));
    table.setRowHeight(60);
    table.setDataSource(&rows);
    table.reloadData();
    table.show();
    double offset = 0;
    for (auto _ : state) {
        // Steps one 568-px screen and wraps to 0 once the next step would pass the last offset, 60
        // × 10,000 − 568 = 599,432; the largest offset reached is 599,240.
        offset = offset + 568 > 60.0 * kRows - 568 ? 0 : offset + 568;
        table.setContentOffset(QPointF(0, offset));
        paint(table);
    }
    state.counters["widgets"] = table.widgetCountForTesting();
}

void BM_TableScroll_Baseline(benchmark::State& state) {
    QListWidget list;
    list.resize(320, 568);
    for (int i = 0; i < kRows; ++i)
        list.addItem(QStringLiteral("联系人 %1\n138%2").arg(i).arg(i, 8, 10, QChar('0')));
    list.show();
    int row = 0;
    for (auto _ : state) {
        // Ten rows a step, wrapping at kRows, so row 9,990 is followed by row 0.
        row = (row + 10) % kRows;
        list.scrollToItem(list.item(row), QAbstractItemView::PositionAtTop);
        paint(list);
    }
    state.counters["widgets"] = list.count();
}

void BM_TableShow_ListView(benchmark::State& state) {
    RowsModel model;
    for (auto _ : state) {
        QListView view;
        setUpListView(view, model);
        view.show();
        paint(view);
    }
}

void BM_TableScroll_ListView(benchmark::State& state) {
    RowsModel model;
    QListView view;
    setUpListView(view, model);
    view.show();
    int row = 0;
    for (auto _ : state) {
        row = (row + 10) % kRows;
        view.scrollTo(model.index(row), QAbstractItemView::PositionAtTop);
        paint(view);
    }
}

// Show benchmarks report in milliseconds, scroll benchmarks in microseconds.
BENCHMARK(BM_TableShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableShow_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableScroll_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableShow_ListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScroll_ListView)->Unit(benchmark::kMicrosecond);

// Console output, then "TableShow: <ratio>x baseline" (the QListWidget), "TableShow: <ratio>x
// QListView" and the same for "TableScroll", from this run.
class PairReporter : public benchmark::ConsoleReporter {
public:
    // Keeps each run's CPU time by its full name; a later run with the same name replaces an
    // earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // For each pair, divides BM_X's CPU time by that of BM_X_Baseline and then of
        // BM_X_ListView, e.g. 3 ms against 6 ms prints "TableShow: 0.50x baseline".
        for (const char* pair : {"TableShow", "TableScroll"}) {
            const std::string measured = std::string("BM_") + pair;
            const auto m = cpu_.find(measured);
            for (const auto& [suffix, peer] :
                 {std::pair{"_Baseline", "baseline"}, std::pair{"_ListView", "QListView"}}) {
                const auto b = cpu_.find(measured + suffix);
                // No line is printed when either run is missing or errored, or when the peer's
                // time is zero.
                if (m != cpu_.end() && b != cpu_.end() && b->second > 0)
                    std::printf("%s: %.2fx %s\n", pair, m->second / b->second, peer);
            }
        }
    }

private:
    std::map<std::string, double> cpu_;
};

} // namespace

int main(int argc, char** argv) {
    // Renders without a display unless the environment already picks a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Exits with 1, running nothing, when an argument is not recognised.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
