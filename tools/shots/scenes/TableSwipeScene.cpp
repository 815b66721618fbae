// SPDX-License-Identifier: GPL-3.0-or-later
// uikit.table_swipe: a list of calls with one row swiped to show its delete button.
#include "../SceneRegistry.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "SceneKit.h"

namespace {

// Serves 12 fixed rows and reports every row as editable, so the table allows the delete swipe.
class Calls : public ui::TableViewDataSource {
public:
    int numberOfRows(ui::TableView*, int) override { return 12; }
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override {
        // Reuses a cell with the "call" identifier, and creates a new one only when none is free.
        ui::TableViewCell* cell = table->dequeueReusableCell("call");
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCell::Style::Value1, "call");
        // The number grows by 11 per row. Row 0 shows "13800138000" and row 2 shows 8000 + 22
        // appended, giving "13800138022".
        cell->textLabel()->setText(QStringLiteral("1380013%1").arg(8000 + ip.row * 11));
        // Rows 0 to 2 get the first label and every later row gets the second.
        cell->detailTextLabel()->setText(ip.row < 3 ? QStringLiteral("今天")
                                                    : QStringLiteral("昨天"));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
    bool canEditRow(ui::TableView*, const ui::IndexPath&) override { return true; }
};

const SceneRegistration scene("uikit.table_swipe", [](ScreenHarness& harness) {
    ui::View* canvas = buildCanvas(harness, Qt::white);
    // Static because the table keeps only a pointer to its data source, which must outlive this
    // scene function.
    static Calls calls;
    // Starts 20 below the canvas's top edge and is parented to the canvas.
    auto* table = new ui::TableView(canvas->bounds().adjusted(0, 20, 0, 0),
                                    ui::TableView::Style::Plain, canvas);
    table->setDataSource(&calls);
    table->reloadData();
    // Runs after `reloadData`, so the row being swiped already exists.
    table->swipeDelete(ui::IndexPath{0, 2});
});

} // namespace
