// SPDX-License-Identifier: GPL-3.0-or-later
// A scrolling list of rows in sections, plain (floating headers) or grouped. Only the visible
// rows, headers and footers exist as widgets, taken from reuse pools. Kinetic dragging runs
// through QScroller; a section-index strip, swipe-to-delete and test hooks are built in.
// Main thread only.
#pragma once

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Platform/UI/View.h"

#include <QScroller>
#include <functional>
#include <map>
#include <vector>

namespace ui {

class Button;
class TableViewCell;

class TableView : public View {
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(const QRectF& frame, Style style = Style::Plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return style_; }
    void setDataSource(TableViewDataSource* source, QObject* lifetime = nullptr);
    void setDelegate(TableViewDelegate* delegate, QObject* lifetime = nullptr);

    // Reuse pools: a factory per identifier; dequeue gives a pooled or new object, or null
    // when nothing is registered under the identifier and none is pooled.
    void registerCell(const QString& identifier, std::function<TableViewCell*()> factory);
    TableViewCell* dequeueReusableCell(const QString& identifier);
    void registerHeaderFooter(const QString& identifier, std::function<View*()> factory);
    View* dequeueReusableHeaderFooter(const QString& identifier);

    void reloadData(); // safe inside any data-source or delegate call
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;
    TableViewCell* cellForRow(const IndexPath& ip) const; // null off screen or out of range
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point) const; // view coords
    QList<IndexPath> visibleIndexPaths() const;
    QList<TableViewCell*> visibleCells() const;
    QRectF rectForRow(const IndexPath& ip) const; // content coordinates

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(const IndexPath& ip, bool animated, ScrollPosition position);
    void deselectRow(const IndexPath& ip, bool animated);
    void scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated);
    void scrollToSection(int section);

    QPointF contentOffset() const { return QPointF(0, offset_); }
    // Animated: a 0.3 s glide on the Scheduler, then didEndScrollingAnimation.
    void setContentOffset(const QPointF& offset, bool animated = false);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(const EdgeInsets& insets);
    QSizeF contentSize() const;

    void setRowHeight(double height) { rowHeight_ = height; }
    double rowHeight() const { return rowHeight_; }
    void setSectionHeaderHeight(double height) { headerHeight_ = height; }
    void setSectionFooterHeight(double height) { footerHeight_ = height; }
    void setTableHeaderView(View* view); // takes ownership; the same view again is kept
    // Removes the header and hands it to the caller (to be set again later).
    std::unique_ptr<View> takeTableHeaderView();
    View* tableHeaderView() const { return tableHeader_; }
    void setTableFooterView(View* view); // takes ownership
    View* tableFooterView() const { return tableFooter_; }
    void setBackgroundView(View* view); // takes ownership
    View* backgroundView() const { return background_; }
    void setSeparatorStyle(SeparatorStyle style);
    void setSeparatorColor(const QColor& color);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    View* sectionIndexView() const;
    QStringList sectionIndexTitles() const { return indexTitles_; }
    void setSectionIndexColor(const QColor& color);
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // Test hooks: a tap on the row, a vertical drag by `dy` points (content moves up for a
    // negative dy) that decelerates or stops, and the delete button of an editable row shown.
    void tapRow(const IndexPath& ip);
    void simulateDrag(double dy, bool decelerate);
    void swipeDelete(const IndexPath& ip);
    Button* deleteButton() const;
    int widgetCountForTesting() const; // cells, headers and footers alive (pooled included)

    void layoutSubviews() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops; // content y of each row
        std::vector<double> rowHeights;
        double rowsEnd = 0; // content y after the last row
        double bottom = 0;  // content y after the footer
        QString headerTitle, footerTitle;
    };
    class IndexStrip;

    void rebuildLayout();
    void replaceEndView(View*& slot, View* view);
    void layoutVisible();
    void recycle(TableViewCell* cell);
    void recycleSupplementary(View* view);
    View* makeSupplementary(int section, bool header);
    void placeSupplementary(std::map<int, View*>& shown, bool header, double top, double bottom);
    void setOffsetInternal(double offset);
    void stopGlide();
    double minOffset() const;
    double maxOffset() const;
    void handleTap(TableViewCell* cell);
    void onScrollerState(QScroller::State state);
    void hideDeleteButton();
    void commitDelete();

    Style style_;
    DelegatePointer<TableViewDataSource> dataSource_;
    DelegatePointer<TableViewDelegate> delegate_;
    std::map<QString, std::function<TableViewCell*()>> cellFactories_;
    std::map<QString, std::function<View*()>> supplementaryFactories_;
    std::map<QString, std::vector<TableViewCell*>> cellPool_;
    std::map<QString, std::vector<View*>> supplementaryPool_;
    std::map<IndexPath, TableViewCell*> visible_;
    std::map<int, View*> headers_, footers_;
    std::vector<Section> sections_;
    double contentHeight_ = 0;
    double offset_ = 0;
    EdgeInsets inset_;
    double rowHeight_ = 44;
    double headerHeight_ = -1;
    double footerHeight_ = -1;
    View* tableHeader_ = nullptr;
    View* tableFooter_ = nullptr;
    View* background_ = nullptr;
    IndexStrip* indexStrip_ = nullptr;
    QStringList indexTitles_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    QColor separatorColor_ = QColor(200, 199, 204);
    bool scrollEnabled_ = true;
    std::optional<IndexPath> selected_;
    quint64 generation_ = 0;
    bool laying_ = false;
    platform::Scheduler::Handle glide_ = 0;

    // Dragging.
    enum class Drag { None, Pending, Vertical, Swipe };
    Drag drag_ = Drag::None;
    QPointF pressAt_;
    QPointer<QWidget> pressed_;
    bool dragging_ = false;
    bool decelerating_ = false;
    QScroller::State scrollerState_ = QScroller::Inactive;

    Button* deleteButton_ = nullptr;
    std::optional<IndexPath> deleteRow_;
};

} // namespace ui
