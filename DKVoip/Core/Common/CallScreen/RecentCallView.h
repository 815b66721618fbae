// SPDX-License-Identifier: GPL-3.0-or-later
// The call screen's recent-calls pane: the call history in runs of consecutive calls to the
// same number, newest first; the first page is read when made and more as the last row shows.
// Rows only show. Main thread only.
#pragma once

#include "DKVoip/Public/Database/CallRunPages.h"
#include "DKVoip/Public/Model/ZLCall.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/View.h"

#include <QList>

class DKTipsView;
namespace ui {
class TableView;
}

class RecentCallView : public ui::View, public ui::TableViewDataSource {
    Q_OBJECT
public:
    explicit RecentCallView(const QRectF& frame, QWidget* parent = nullptr);

    // Reads the store again as far as it was read (the first page when made), groups it into
    // runs and reloads the table, its rows on screen kept in place.
    void loadCallsData();
    QList<QList<ZLCall>> zlcalls() const { return pages_.runs(); }
    void setZlcalls(const QList<QList<ZLCall>>& runs) { pages_.setRuns(runs); }

    ui::TableView* tableView() const { return tableView_; }
    DKTipsView* noCallsView() const { return noCallsView_; }

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override;

private:
    CallRunPages pages_;
    ui::TableView* tableView_ = nullptr;
    DKTipsView* noCallsView_ = nullptr;
};
