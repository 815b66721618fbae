// SPDX-License-Identifier: GPL-3.0-or-later
// What a table tells and asks its delegate: heights, header and footer views, selection and
// the scrolling steps. A negative height means "the table's default". Main thread only.
#pragma once

#include "Platform/UI/IndexPath.h"

#include <QPointF>
#include <optional>

namespace ui {

class TableView;
class View;

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual double heightForRow(TableView*, const IndexPath&) { return -1; }
    virtual double heightForHeader(TableView*, int) { return -1; }
    virtual double heightForFooter(TableView*, int) { return -1; }
    // A view from table->dequeueReusableHeaderFooter() or a new one; the table takes ownership.
    virtual View* viewForHeader(TableView*, int) { return nullptr; }
    virtual View* viewForFooter(TableView*, int) { return nullptr; }
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> willSelectRow(TableView*, const IndexPath& ip) { return ip; }
    virtual void didSelectRow(TableView*, const IndexPath&) {}
    virtual void accessoryButtonTapped(TableView*, const IndexPath&) {}
    virtual void willBeginDragging(TableView*) {}
    virtual void didScroll(TableView*) {}
    virtual void willEndDragging(TableView*, const QPointF& /*velocity*/) {}
    virtual void didEndDragging(TableView*, bool /*decelerate*/) {}
    virtual void didEndDecelerating(TableView*) {}
    virtual void didEndScrollingAnimation(TableView*) {}
};

} // namespace ui
