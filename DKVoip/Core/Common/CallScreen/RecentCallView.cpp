// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/RecentCallView.h"

#include "DKVoip/Core/Common/View/CallRunPlace.h"
#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "DKVoip/Core/Common/View/LatestCallCell.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/TableView.h"

namespace {
// The static_cast in cellForRow relies on this identifier being registered only with the
// LatestCallCell factory in the constructor.
const QString kCellIdentifier = QStringLiteral("CellOne");
}

RecentCallView::RecentCallView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    tableView_ = new ui::TableView(QRectF(0, 0, 320, 180), ui::TableView::Style::Plain, this);
    tableView_->setRowHeight(60);
    tableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    tableView_->setBackgroundColor(Qt::transparent);
    tableView_->registerCell(kCellIdentifier, [] { return new LatestCallCell(kCellIdentifier); });
    tableView_->setTableFooterView(new ui::View(QRectF(0, 0, 320, 0)));

    // The empty-state view lives inside the table, centred at half the table's 180-point height (y
    // 90). It stays hidden until numberOfRows finds no runs.
    noCallsView_ = new DKTipsView(QRectF(0, 0, 320, 180), 0);
    noCallsView_->setCenter(QPointF(160, tableView_->frame().height() / 2));
    noCallsView_->hide();
    tableView_->addSubview(noCallsView_);

    // The data source is set before the first load, so the reloadData inside loadCallsData asks
    // this view for its rows.
    tableView_->setDataSource(this, this);
    loadCallsData();
}

void RecentCallView::loadCallsData() {
    // The place is taken before refresh, while the table still shows the old runs. It is restored
    // only after reloadData, when the row rects match the new runs; the other way round would
    // measure the wrong rows.
    const CallRunPlace place = CallRunPlace::of(*tableView_, pages_.runs());
    pages_.refresh(DKDatabase::sharedDKDatabase());
    tableView_->reloadData();
    place.restore(*tableView_, pages_.runs());
}

int RecentCallView::numberOfRows(ui::TableView*, int) {
    // The empty-state view follows every row-count query, so it is updated on each reload.
    noCallsView_->setVisible(pages_.runs().isEmpty());
    return int(pages_.runs().size());
}

ui::TableViewCell* RecentCallView::cellForRow(ui::TableView* table, const ui::IndexPath& ip) {
    // Asking for the last row triggers a later read of more runs, with a reload of the table when
    // it completes. For example, row 19 of 20 runs gives 19 + 1 >= 20.
    if (ip.row + 1 >= pages_.runs().size())
        pages_.readMoreLater(this, [this] { tableView_->reloadData(); });
    auto* cell = static_cast<LatestCallCell*>(table->dequeueReusableCell(kCellIdentifier));
    cell->showRun(pages_.runs().at(ip.row));
    // Rows are only for display: the detail button is hidden and the cell takes no touches.
    cell->detailBtn->hide();
    cell->setUserInteractionEnabled(false);
    return cell;
}
