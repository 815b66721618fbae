// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/View/CallRunPlace.h"

#include "Platform/UI/TableView.h"

#include <algorithm>

namespace {

// Searches every call of every run in order. The first run holding the rowid wins, and -1 means
// none does.
int runHolding(const QList<QList<ZLCall>>& runs, quint32 rowid) {
    for (qsizetype i = 0; i < runs.size(); ++i) {
        for (const ZLCall& call : runs[i])
            if (call.rowid == rowid)
                return int(i);
    }
    return -1;
}

} // namespace

CallRunPlace CallRunPlace::of(const ui::TableView& table, const QList<QList<ZLCall>>& runs) {
    CallRunPlace place;
    const QList<ui::IndexPath> shown = table.visibleIndexPaths();
    // With no visible rows the place stays empty (not at top, no marks), so restore leaves the
    // table alone.
    if (shown.isEmpty())
        return place;
    const double offset = table.contentOffset().y();
    // A list at its top shows the newest calls: it stays there, calls added since coming in.
    place.atTop_ = offset <= -table.contentInset().top;
    if (place.atTop_)
        return place;
    const auto mark = [&](int row) {
        // Rows outside the runs, such as row -1 above the first, and empty runs give no mark,
        // since there is no rowid to find again.
        if (row < 0 || row >= runs.size() || runs[row].isEmpty())
            return;
        // fromOffset is where the row's top stands in the viewport. For example, a row at 600 with
        // offset 480 stands 120 below the visible top.
        place.marks_.append(
            {runs[row].first().rowid, table.rectForRow(ui::IndexPath{0, row}).top() - offset});
    };
    // The row above comes first: a deleted top row then lets the rows below it move up.
    mark(shown.first().row - 1);
    for (const ui::IndexPath& ip : shown)
        mark(ip.row);
    return place;
}

void CallRunPlace::restore(ui::TableView& table, const QList<QList<ZLCall>>& runs) const {
    if (atTop_) {
        table.setContentOffset(QPointF(0, -table.contentInset().top));
        return;
    }
    // The first mark whose call still exists decides the place, and later marks serve for runs
    // that vanished. If no mark's call is found, the offset is left as reloadData set it.
    for (const Mark& mark : marks_) {
        const int row = runHolding(runs, mark.rowid);
        if (row < 0)
            continue;
        const double top = table.rectForRow(ui::IndexPath{0, row}).top();
        const double lowest = -table.contentInset().top;
        // The offset may run from minus the top inset to the point where the content still fills
        // the frame. For example, content 1000, bottom inset 0 and frame 180 give 820; shorter
        // content collapses the range to `lowest`.
        const double highest =
            std::max(lowest, table.contentSize().height() + table.contentInset().bottom -
                                 table.frame().height());
        // For example, a marked run now at 660 with fromOffset 120 gives offset 540, kept within
        // the range.
        table.setContentOffset(QPointF(0, std::clamp(top - mark.fromOffset, lowest, highest)));
        return;
    }
}
