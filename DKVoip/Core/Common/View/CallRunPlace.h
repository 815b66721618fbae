// SPDX-License-Identifier: GPL-3.0-or-later
// Where a table of call runs (one section, newest first) stands, held by the calls of the row
// just above the screen and of the rows on it, so that the place can be found again after the
// runs were read anew: calls added above or deleted elsewhere leave the rows on screen where
// they were. A table at its top stays at its top, so that calls added since show first. A
// value, taken and put back on the main thread.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"

#include <QList>

namespace ui {
class TableView;
}

class CallRunPlace {
public:
    CallRunPlace() = default; // no place: putting it back leaves the table as it is
    static CallRunPlace of(const ui::TableView& table, const QList<QList<ZLCall>>& runs);

    // After the table was reloaded with `runs`: scrolls it back to its top, or so that the
    // first remembered call still among them stands where its row stood.
    void restore(ui::TableView& table, const QList<QList<ZLCall>>& runs) const;

private:
    struct Mark {
        quint32 rowid;     // the newest call of the row
        double fromOffset; // the row's top less the table's offset
    };
    QList<Mark> marks_; // the row above the screen first, then the rows on it top to bottom
    bool atTop_ = false;
};
