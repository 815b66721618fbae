// SPDX-License-Identifier: GPL-3.0-or-later
// What a table asks of its data: counts, cells, titles, the section index and row deletion.
// Main thread only.
#pragma once

#include "Platform/UI/IndexPath.h"

#include <QStringList>

namespace ui {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView*) { return 1; }
    virtual int numberOfRows(TableView* table, int section) = 0;
    // A cell from table->dequeueReusableCell() or a new one; the table takes ownership.
    virtual TableViewCell* cellForRow(TableView* table, const IndexPath& ip) = 0;
    virtual QString titleForHeader(TableView*, int) { return {}; }
    virtual QString titleForFooter(TableView*, int) { return {}; }
    virtual QStringList sectionIndexTitles(TableView*) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView*, const QString&, int index) { return index; }
    virtual bool canEditRow(TableView*, const IndexPath&) { return false; }
    virtual void commitDelete(TableView*, const IndexPath&) {}
};

} // namespace ui
