// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TableView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/UiLog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScrollerProperties>
#include <QWheelEvent>

namespace ui {

namespace {
// Each index letter takes this many points vertically. IndexStrip maps a touch's y to a letter by
// dividing by it.
constexpr double kIndexLetterHeight = 15;
constexpr double kIndexWidth = 15;
// Width of the delete button; the swiped cell slides left by the same amount.
constexpr double kDeleteWidth = 82;
// Distance in points the pointer must travel from the press before a move counts as a drag.
constexpr double kDragStart = 8;
// Duration of an animated setContentOffset; at 16 ms ticks that is about 19 steps.
constexpr double kGlideMs = 300;
// Dynamic property storing a header or footer's reuse identifier on the view itself, so
// recycleSupplementary can find its pool.
const char* const kSupplementaryId = "ui_reuseIdentifier";
// Dynamic property that placeSupplementary sets on header and footer views; widgetCountForTesting
// counts children carrying it.
const char* const kSectionProperty = "ui_section";
} // namespace

// The strip of section letters at the right edge; a touch or drag jumps to the section.
class TableView::IndexStrip : public View {
public:
    explicit IndexStrip(TableView* table) : View({}, table), table_(table) {}
    QColor color = QColor(0, 122, 255);

    void touchesBegan(const QPointF& point) override { jump(point); }
    void touchesMoved(const QPointF& point) override { jump(point); }
    void touchesEnded(const QPointF&) override {}

    // Letters are centred vertically. For example, 26 titles in a 500-point strip give top = (500
    // - 390) / 2 = 55.
    double top() const {
        return (bounds().height() - table_->indexTitles_.size() * kIndexLetterHeight) / 2;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(boldSystemFont(11));
        painter.setPen(color);
        const double y0 = top();
        for (int i = 0; i < table_->indexTitles_.size(); ++i)
            painter.drawText(QRectF(0, y0 + i * kIndexLetterHeight, width(), kIndexLetterHeight),
                             Qt::AlignCenter, table_->indexTitles_[i]);
    }

private:
    void jump(const QPointF& point) {
        const QStringList& titles = table_->indexTitles_;
        if (titles.isEmpty())
            return;
        // Touches above or below the letters clamp to the first or last letter. For example, y =
        // 70 with top 55 gives int(15 / 15) = index 1.
        const int index =
            std::clamp(int((point.y() - top()) / kIndexLetterHeight), 0, int(titles.size()) - 1);
        auto* source = table_->dataSource_.get();
        if (!source)
            return;
        // The data source maps the title to a section number, which may differ from the letter's
        // position.
        table_->scrollToSection(source->sectionForSectionIndexTitle(table_, titles[index], index));
    }

    TableView* table_;
};

TableView::TableView(const QRectF& frame, Style style, QWidget* parent)
    : View(frame, parent), style_(style) {
    setBackgroundColor(style == Style::Plain ? Qt::white : QColor(239, 239, 244));
    indexStrip_ = new IndexStrip(this);
    indexStrip_->hide();
    // QScroller drives kinetic scrolling through the ScrollPrepare and Scroll events handled in
    // event(). Horizontal overshoot is off, and vertical overshoot happens only when there is room
    // to scroll.
    QScroller* scroller = QScroller::scroller(this);
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                          QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                          QScrollerProperties::OvershootWhenScrollable);
    scroller->setScrollerProperties(props);
    connect(scroller, &QScroller::stateChanged, this, &TableView::onScrollerState);
    // An application-wide filter, so that presses on cells and buttons inside the table can be
    // turned into scrolls or swipes by eventFilter.
    qApp->installEventFilter(this);
    // Starts at the content's top edge, with the top inset showing above it.
    offset_ = -inset_.top;
}

TableView::~TableView() {
    stopGlide();
    qApp->removeEventFilter(this);
    QScroller::scroller(this)->stop();
}

void TableView::setDataSource(TableViewDataSource* source, QObject* lifetime) {
    dataSource_.set(source, lifetime);
}

void TableView::setDelegate(TableViewDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

void TableView::registerCell(const QString& identifier, std::function<TableViewCell*()> factory) {
    cellFactories_[identifier] = std::move(factory);
}

void TableView::registerHeaderFooter(const QString& identifier, std::function<View*()> factory) {
    supplementaryFactories_[identifier] = std::move(factory);
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier) {
    // operator[] creates an empty pool for an unknown identifier, and the code then falls through
    // to the factory.
    auto& pool = cellPool_[identifier];
    if (!pool.empty()) {
        TableViewCell* cell = pool.back();
        pool.pop_back();
        // Pooled cells are reset before reuse; freshly made ones are not.
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = cellFactories_.find(identifier);
    // Null when nothing is pooled and no factory is registered for the identifier.
    return factory == cellFactories_.end() ? nullptr : factory->second();
}

View* TableView::dequeueReusableHeaderFooter(const QString& identifier) {
    auto& pool = supplementaryPool_[identifier];
    if (!pool.empty()) {
        View* v = pool.back();
        pool.pop_back();
        return v;
    }
    const auto factory = supplementaryFactories_.find(identifier);
    if (factory == supplementaryFactories_.end())
        return nullptr;
    View* v = factory->second();
    // The identifier is stamped only on newly built views, since pooled ones already carry it.
    if (v)
        v->setProperty(kSupplementaryId, identifier);
    return v;
}

int TableView::numberOfRows(int section) const {
    // Counts rows from the last rebuildLayout, not from the data source; a section out of range
    // gives 0.
    return section >= 0 && section < int(sections_.size()) ? int(sections_[section].rowTops.size())
                                                           : 0;
}

void TableView::setTableHeaderView(View* view) {
    replaceEndView(tableHeader_, view);
}

void TableView::setTableFooterView(View* view) {
    replaceEndView(tableFooter_, view);
}

void TableView::replaceEndView(View*& slot, View* view) {
    // Setting the view already in place only lays it out again.
    if (slot != view) {
        // The previous view is destroyed, not pooled or returned.
        delete slot;
        slot = view;
    }
    if (view) {
        addSubview(view);
        view->show();
    }
    // A header or footer height shifts every section, so the whole layout is rebuilt.
    rebuildLayout();
    layoutVisible();
}

std::unique_ptr<View> TableView::takeTableHeaderView() {
    View* header = tableHeader_;
    tableHeader_ = nullptr;
    // Hands the header to the caller instead of deleting it, and the content then closes up
    // beneath it.
    std::unique_ptr<View> taken = header ? header->detachFromSuperview() : nullptr;
    rebuildLayout();
    layoutVisible();
    return taken;
}

void TableView::setBackgroundView(View* view) {
    delete background_;
    background_ = view;
    if (view) {
        addSubview(view);
        view->setFrame(bounds());
        // Lowered so it draws behind the cells; layoutVisible keeps it sized and lowered on every
        // pass.
        view->lower();
    }
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    layoutVisible();
}

void TableView::setSeparatorColor(const QColor& color) {
    separatorColor_ = color;
    layoutVisible();
}

void TableView::setSectionIndexColor(const QColor& color) {
    indexStrip_->color = color;
    indexStrip_->update();
}

View* TableView::sectionIndexView() const {
    // Null while there are no index titles, since rebuildLayout hides the strip in that case.
    return indexStrip_->isHidden() ? nullptr : indexStrip_;
}

QSizeF TableView::contentSize() const {
    return QSizeF(frame().width(), contentHeight_);
}

double TableView::minOffset() const {
    return -inset_.top;
}

double TableView::maxOffset() const {
    // Never below minOffset, so short content cannot scroll. For example, content 400 + bottom
    // inset 50 - frame 600 gives -150, and a top inset of 20 makes the result -20.
    return std::max(minOffset(), contentHeight_ + inset_.bottom - frame().height());
}

void TableView::setContentInset(const EdgeInsets& insets) {
    // Within half a point of the top counts as at the top; such a view stays pinned to the new top
    // after the inset changes.
    const bool atTop = std::abs(offset_ - minOffset()) < 0.5;
    inset_ = insets;
    if (atTop)
        offset_ = minOffset();
    setOffsetInternal(std::clamp(offset_, minOffset(), maxOffset()));
}

void TableView::setContentOffset(const QPointF& offset, bool animated) {
    stopGlide();
    // A target equal to the current offset skips the animation, so no didEndScrollingAnimation is
    // sent in that case.
    if (!animated || offset.y() == offset_) {
        setOffsetInternal(offset.y());
        return;
    }
    const double from = offset_, to = offset.y();
    const qint64 start = platform::Clock::shared().monotonicMs();
    // Each 16 ms tick recomputes its position from the clock, so late ticks catch up instead of
    // lagging. The curve eases out: t = 0.5 gives eased 0.75, covering three quarters of the
    // distance in half the time.
    glide_ = platform::Scheduler::shared().every(16, this, [this, from, to, start] {
        const double t =
            std::min(1.0, double(platform::Clock::shared().monotonicMs() - start) / kGlideMs);
        const double eased = 1 - (1 - t) * (1 - t);
        setOffsetInternal(from + (to - from) * eased);
        if (t >= 1.0) {
            // The glide cancels itself before calling the delegate, so a glide the delegate starts
            // is not cancelled.
            stopGlide();
            if (auto* d = delegate_.get())
                d->didEndScrollingAnimation(this);
        }
    });
}

void TableView::stopGlide() {
    if (glide_)
        platform::Scheduler::shared().cancel(glide_);
    glide_ = 0;
}

void TableView::setOffsetInternal(double offset) {
    // Layout runs even when the offset is unchanged; only didScroll is skipped.
    const bool changed = offset != offset_;
    offset_ = offset;
    layoutVisible();
    if (changed) {
        if (auto* d = delegate_.get())
            d->didScroll(this);
    }
}

// Heights of everything, in content coordinates, from the data source and delegate.
void TableView::rebuildLayout() {
    sections_.clear();
    auto* source = dataSource_.get();
    // Content y starts below the table header, so section tops already include its height.
    double y = tableHeader_ ? tableHeader_->frame().height() : 0;
    if (source) {
        int count = source->numberOfSections(this);
        if (count < 0) {
            qCWarning(lcUI) << "negative section count" << count << "taken as 0";
            count = 0;
        }
        // Data source and delegate calls may call reloadData, which bumps generation_; a changed
        // generation means this pass is stale.
        const quint64 generation = generation_;
        for (int s = 0; s < count; ++s) {
            Section sec;
            sec.top = y;
            sec.headerTitle = source->titleForHeader(this, s);
            sec.footerTitle = source->titleForFooter(this, s);
            auto* d = delegate_.get();
            const double askedHeader = d ? d->heightForHeader(this, s) : -1;
            const double askedFooter = d ? d->heightForFooter(this, s) : -1;
            const bool plain = style_ == Style::Plain;
            // Priority order: the delegate's height if it is zero or more, then the table-wide
            // headerHeight_ if set, then a style default. For example, grouped with a title and no
            // overrides gives 38, and plain without a title gives 0.
            if (askedHeader >= 0)
                sec.headerHeight = askedHeader;
            else if (headerHeight_ >= 0)
                sec.headerHeight = headerHeight_;
            else
                sec.headerHeight =
                    !sec.headerTitle.isEmpty() ? (plain ? 22 : 38) : (plain ? 0 : 18);
            if (askedFooter >= 0)
                sec.footerHeight = askedFooter;
            else if (footerHeight_ >= 0)
                sec.footerHeight = footerHeight_;
            else
                sec.footerHeight =
                    !sec.footerTitle.isEmpty() ? (plain ? 22 : 30) : (plain ? 0 : 18);
            y += sec.headerHeight;
            int rows = source->numberOfRows(this, s);
            if (rows < 0) {
                qCWarning(lcUI) << "negative row count" << rows << "in section" << s
                                << "taken as 0";
                rows = 0;
            }
            sec.rowTops.reserve(rows);
            sec.rowHeights.reserve(rows);
            for (int r = 0; r < rows; ++r) {
                double h = d ? d->heightForRow(this, IndexPath{s, r}) : -1;
                // A negative height from the delegate, or having no delegate, falls back to
                // rowHeight_.
                if (h < 0)
                    h = rowHeight_;
                sec.rowTops.push_back(y);
                sec.rowHeights.push_back(h);
                y += h;
            }
            if (generation != generation_)
                return; // reloaded from inside a call
            // rowsEnd marks where rows stop and the footer begins; a floating plain header is held
            // above this point.
            sec.rowsEnd = y;
            y += sec.footerHeight;
            sec.bottom = y;
            sections_.push_back(std::move(sec));
        }
        indexTitles_ = source->sectionIndexTitles(this);
    } else {
        indexTitles_.clear();
    }
    if (tableFooter_)
        y += tableFooter_->frame().height();
    contentHeight_ = y;
    // The index strip shows only when the data source returns titles.
    indexStrip_->setVisible(!indexTitles_.isEmpty());
    indexStrip_->update();
}

void TableView::reloadData() {
    // Bumped first so that any layout pass already running (this may be called from a data source
    // callback) notices the change and stops.
    ++generation_;
    hideDeleteButton();
    for (auto& [ip, cell] : visible_)
        recycle(cell);
    visible_.clear();
    for (auto& [s, v] : headers_)
        recycleSupplementary(v);
    for (auto& [s, v] : footers_)
        recycleSupplementary(v);
    headers_.clear();
    footers_.clear();
    selected_.reset();
    const quint64 generation = generation_;
    rebuildLayout();
    // A nested reload inside rebuildLayout has already finished the work, so this outer call
    // stops.
    if (generation != generation_)
        return;
    // Keeps the offset in range for the new content height without animating or telling the
    // delegate.
    offset_ = std::clamp(offset_, minOffset(), maxOffset());
    layoutVisible();
}

void TableView::recycle(TableViewCell* cell) {
    cell->hide();
    // Clears any swipe translation so a reused cell does not come back shifted left.
    cell->setTranslation({});
    if (cell->reuseIdentifier().isEmpty()) {
        // Cells without an identifier can never be dequeued, so they are deleted later instead of
        // pooled.
        cell->deleteLater();
        return;
    }
    cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleSupplementary(View* view) {
    view->hide();
    const QString id = view->property(kSupplementaryId).toString();
    if (id.isEmpty())
        view->deleteLater();
    else
        supplementaryPool_[id].push_back(view);
}

// A header or footer: the delegate's view, or a plain one showing the section's title.
View* TableView::makeSupplementary(int section, bool header) {
    auto* d = delegate_.get();
    View* v =
        d ? (header ? d->viewForHeader(this, section) : d->viewForFooter(this, section)) : nullptr;
    if (v)
        return v;
    const Section& sec = sections_[section];
    const QString title = header ? sec.headerTitle : sec.footerTitle;
    if (title.isEmpty())
        return nullptr;
    auto* box = new View();
    auto* label = new Label(QRectF(), box);
    // Grouped headers show their title in capitals; footers and plain headers keep the case given.
    label->setText(style_ == Style::Grouped && header ? title.toUpper() : title);
    if (style_ == Style::Plain) {
        box->setBackgroundColor(QColor(247, 247, 247));
        label->setFont(boldSystemFont(header ? 14 : 12));
        label->setFrame(
            QRectF(15, 0, frame().width() - 30, header ? sec.headerHeight : sec.footerHeight));
    } else {
        label->setFont(systemFont(header ? 14 : 13));
        label->setTextColor(QColor(109, 109, 114));
        const double h = header ? sec.headerHeight : sec.footerHeight;
        // In grouped style the header label sits 4 points above the bottom of its space, and the
        // footer label sits 6 points from the top. For example, a 38-point header puts its 20-high
        // label at y 14.
        label->setFrame(header ? QRectF(15, h - 24, frame().width() - 30, 20)
                               : QRectF(15, 6, frame().width() - 30, 18));
    }
    return box;
}

void TableView::placeSupplementary(std::map<int, View*>& shown, bool header, double top,
                                   double bottom) {
    // Views still on screen move to keep; whatever remains in shown afterwards has scrolled out
    // and is recycled.
    std::map<int, View*> keep;
    const quint64 generation = generation_;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        const double h = header ? sec.headerHeight : sec.footerHeight;
        if (h <= 0)
            continue;
        double y = header ? sec.top : sec.rowsEnd;
        if (header && style_ == Style::Plain) {
            // Floating: the header stays at the top while its section is on screen.
            y = std::clamp(top, sec.top, std::max(sec.top, sec.rowsEnd - h));
        }
        if (y + h <= top || y >= bottom)
            continue;
        View* v = nullptr;
        if (auto it = shown.find(s); it != shown.end()) {
            v = it->second;
            shown.erase(it);
        } else {
            v = makeSupplementary(s, header);
            // makeSupplementary may run delegate code that reloads the table. In that case the
            // pass returns without touching shown, which reloadData has already emptied.
            if (generation != generation_)
                return;
            if (!v)
                continue;
            v->setProperty(kSectionProperty, s);
            addSubview(v);
        }
        // Frames are in view coordinates: the content y minus the offset.
        v->setFrame(QRectF(0, y - offset_, frame().width(), h));
        v->show();
        keep[s] = v;
    }
    for (auto& [s, v] : shown)
        recycleSupplementary(v);
    shown = std::move(keep);
}

void TableView::layoutVisible() {
    // Guards against re-entry from setFrame or delegate callbacks during a pass; a nested call is
    // dropped.
    if (laying_)
        return;
    laying_ = true;
    const quint64 generation = generation_;
    const double top = offset_;
    const double bottom = offset_ + frame().height();

    QList<IndexPath> wanted;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        if (sec.rowsEnd <= top || sec.top >= bottom || sec.rowTops.empty())
            continue;
        // upper_bound finds the first row starting after top, and stepping back one gives the row
        // containing top. For example, tops 0, 44, 88 with top 50 point at index 2, so r = 1.
        auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), top);
        int r = std::max(0, int(first - sec.rowTops.begin()) - 1);
        for (; r < int(sec.rowTops.size()) && sec.rowTops[r] < bottom; ++r) {
            // Zero-height rows are never given a cell.
            if (sec.rowTops[r] + sec.rowHeights[r] > top && sec.rowHeights[r] > 0)
                wanted << IndexPath{s, r};
        }
    }
    std::map<IndexPath, TableViewCell*> keep;
    // Cells still wanted are moved aside first so that only the rest are recycled. The pool then
    // holds them before cellForRow is asked for new rows.
    for (const IndexPath& ip : wanted) {
        if (auto it = visible_.find(ip); it != visible_.end()) {
            keep[ip] = it->second;
            visible_.erase(it);
        }
    }
    for (auto& [ip, cell] : visible_)
        recycle(cell);
    visible_ = std::move(keep);

    for (const IndexPath& ip : wanted) {
        TableViewCell* cell = nullptr;
        bool fresh = false;
        if (auto it = visible_.find(ip); it != visible_.end()) {
            cell = it->second;
        } else {
            auto* source = dataSource_.get();
            cell = source ? source->cellForRow(this, ip) : nullptr;
            // A reload during cellForRow leaves wanted and sections_ stale, so the guard is
            // dropped and the pass restarts from the new layout.
            if (generation != generation_) {
                laying_ = false;
                layoutVisible();
                return;
            }
            if (!cell) {
                qCWarning(lcUI) << "data source gave no cell for" << ip << "- an empty one shows";
                cell = new TableViewCell();
            }
            // Only cells new to this table are reparented and connected, so a pooled cell is not
            // connected again; UniqueConnection also blocks a second tapped connection.
            if (cell->parentWidget() != this) {
                cell->setParent(this);
                connect(cell, &TableViewCell::tapped, this, &TableView::handleTap,
                        Qt::UniqueConnection);
                connect(cell, &TableViewCell::accessoryTapped, this, [this](TableViewCell* c) {
                    if (auto ip2 = indexPathForCell(c); ip2 && delegate_)
                        delegate_->accessoryButtonTapped(this, *ip2);
                });
            }
            // Restores the selected look for a selected row that scrolls back into view.
            cell->setSelected(selected_ == ip);
            visible_[ip] = cell;
            fresh = true;
        }
        const Section& sec = sections_[ip.section];
        cell->setFrame(
            QRectF(0, sec.rowTops[ip.row] - offset_, frame().width(), sec.rowHeights[ip.row]));
        // A reused cell of the same size gets no resize: lay it out for its new texts.
        if (fresh)
            cell->layoutSubviews();
        cell->setSeparator(separatorStyle_ == SeparatorStyle::None ? QColor(Qt::transparent)
                                                                   : separatorColor_,
                           15);
        cell->show();
        // Cells stay under the index strip so its letters draw on top.
        cell->stackUnder(indexStrip_);
    }

    placeSupplementary(headers_, true, top, bottom);
    // Footers are skipped if placing the headers triggered a reload.
    if (generation == generation_)
        placeSupplementary(footers_, false, top, bottom);
    if (generation != generation_) {
        laying_ = false;
        return;
    }
    // Floating headers lie over the rows.
    for (auto& [s, v] : headers_)
        v->raise();
    if (tableHeader_)
        tableHeader_->setFrame(
            QRectF(0, -offset_, frame().width(), tableHeader_->frame().height()));
    if (tableFooter_) {
        // The table footer follows the last section's bottom, or sits under the table header when
        // there are no sections.
        const double y = sections_.empty() ? (tableHeader_ ? tableHeader_->frame().height() : 0)
                                           : sections_.back().bottom;
        tableFooter_->setFrame(
            QRectF(0, y - offset_, frame().width(), tableFooter_->frame().height()));
    }
    if (background_) {
        background_->setFrame(bounds());
        background_->lower();
    }
    // The delete button tracks its row's cell, and it is dismissed once that row scrolls out of
    // view.
    if (deleteRow_) {
        if (TableViewCell* cell = cellForRow(*deleteRow_)) {
            deleteButton_->setFrame(QRectF(frame().width() - kDeleteWidth, cell->frame().y(),
                                           kDeleteWidth, cell->frame().height()));
            deleteButton_->raise();
        } else {
            hideDeleteButton();
        }
    }
    // The strip sits at the right edge and spans the height between the insets.
    indexStrip_->setFrame(QRectF(frame().width() - kIndexWidth, inset_.top, kIndexWidth,
                                 frame().height() - inset_.top - inset_.bottom));
    indexStrip_->raise();
    laying_ = false;
}

void TableView::layoutSubviews() {
    rebuildLayout();
    // A resize can change maxOffset, so the offset is clamped again before the cells are laid out.
    offset_ = std::clamp(offset_, minOffset(), maxOffset());
    layoutVisible();
}

TableViewCell* TableView::cellForRow(const IndexPath& ip) const {
    const auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    // Linear search over visible cells only; an off-screen or recycled cell gives nullopt.
    for (const auto& [ip, c] : visible_) {
        if (c == cell)
            return ip;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point) const {
    // Adding the offset turns a view point into content coordinates. Points on headers, footers or
    // the table header give nullopt.
    const double y = point.y() + offset_;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        if (y < sec.top || y >= sec.rowsEnd || sec.rowTops.empty())
            continue;
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), y);
        const int r = int(it - sec.rowTops.begin()) - 1;
        // A point in the header area above the first row gives r = -1 and is rejected.
        if (r >= 0 && y < sec.rowTops[r] + sec.rowHeights[r])
            return IndexPath{s, r};
    }
    return std::nullopt;
}

QList<IndexPath> TableView::visibleIndexPaths() const {
    QList<IndexPath> list;
    for (const auto& [ip, cell] : visible_)
        list << ip;
    return list;
}

QList<TableViewCell*> TableView::visibleCells() const {
    QList<TableViewCell*> list;
    for (const auto& [ip, cell] : visible_)
        list << cell;
    return list;
}

QRectF TableView::rectForRow(const IndexPath& ip) const {
    if (ip.section < 0 || ip.section >= int(sections_.size()))
        return {};
    const Section& sec = sections_[ip.section];
    if (ip.row < 0 || ip.row >= int(sec.rowTops.size()))
        return {};
    // The rect is in content coordinates, not view coordinates. An invalid path gives a null rect,
    // which callers use as their failure test.
    return QRectF(0, sec.rowTops[ip.row], frame().width(), sec.rowHeights[ip.row]);
}

void TableView::selectRow(const IndexPath& ip, bool animated, ScrollPosition position) {
    // The previous selection is cleared even if ip turns out to be invalid, leaving nothing
    // selected.
    if (selected_)
        deselectRow(*selected_, false);
    if (rectForRow(ip).isNull())
        return;
    selected_ = ip;
    // Only a visible cell is updated now; other rows pick up the selection in layoutVisible.
    if (TableViewCell* cell = cellForRow(ip))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRow(ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    if (selected_ == ip)
        selected_.reset();
    if (TableViewCell* cell = cellForRow(ip))
        cell->setSelected(false, animated);
}

void TableView::scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated) {
    const QRectF r = rectForRow(ip);
    if (r.isNull())
        return;
    // Only the area between the insets counts as visible.
    const double visibleHeight = frame().height() - inset_.top - inset_.bottom;
    double target = offset_;
    switch (position) {
    case ScrollPosition::Top:
        target = r.top() - inset_.top;
        break;
    // Example: a row at 300..344 with top inset 20 and visible height 400 gives 322 - 20 - 200 =
    // 102.
    case ScrollPosition::Middle:
        target = r.center().y() - inset_.top - visibleHeight / 2;
        break;
    case ScrollPosition::Bottom:
        target = r.bottom() - inset_.top - visibleHeight;
        break;
    case ScrollPosition::None:
        // Scrolls only as far as needed to bring the row fully into view; a row already visible
        // keeps the current offset.
        if (r.top() < offset_ + inset_.top)
            target = r.top() - inset_.top;
        else if (r.bottom() > offset_ + inset_.top + visibleHeight)
            target = r.bottom() - inset_.top - visibleHeight;
        break;
    }
    // Clamped so the target never scrolls past either end of the content.
    setContentOffset(QPointF(0, std::clamp(target, minOffset(), maxOffset())), animated);
}

void TableView::scrollToSection(int section) {
    if (section < 0 || section >= int(sections_.size()))
        return;
    // Not animated. The section's header top goes just below the top inset, clamped so short
    // content does not scroll.
    setContentOffset(
        QPointF(0, std::clamp(sections_[section].top - inset_.top, minOffset(), maxOffset())));
}

void TableView::handleTap(TableViewCell* cell) {
    // A release that ended a scroll or swipe is not a selection.
    if (drag_ == Drag::Vertical || drag_ == Drag::Swipe)
        return;
    // While a delete button shows, any tap only dismisses it.
    if (deleteRow_) {
        hideDeleteButton();
        return;
    }
    const auto ip = indexPathForCell(cell);
    if (!ip || !cell->receivesTouches())
        return;
    tapRow(*ip);
}

void TableView::tapRow(const IndexPath& ip) {
    if (rectForRow(ip).isNull())
        return;
    if (TableViewCell* cell = cellForRow(ip); cell && !cell->receivesTouches())
        return;
    auto* d = delegate_.get();
    // The delegate may redirect to another row, or cancel by returning nullopt. Without a
    // delegate, the tapped row is chosen.
    const std::optional<IndexPath> chosen = d ? d->willSelectRow(this, ip) : ip;
    if (!chosen)
        return;
    selectRow(*chosen, false, ScrollPosition::None);
    // The delegate is fetched again because willSelectRow ran delegate code in between.
    if (auto* d2 = delegate_.get())
        d2->didSelectRow(this, *chosen);
}

// --- scrolling -----------------------------------------------------------------------------

bool TableView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        auto* prepare = static_cast<QScrollPrepareEvent*>(event);
        prepare->setViewportSize(size());
        // The content range spans minOffset to maxOffset vertically and nothing horizontally, so
        // the scroller moves along y only.
        prepare->setContentPosRange(QRectF(0, minOffset(), 0, maxOffset() - minOffset()));
        prepare->setContentPos(QPointF(0, offset_));
        prepare->accept();
        return true;
    }
    case QEvent::Scroll: {
        auto* scroll = static_cast<QScrollEvent*>(event);
        // Overshoot is added so the content visibly stretches past its ends; setOffsetInternal
        // does not clamp.
        setOffsetInternal(scroll->contentPos().y() + scroll->overshootDistance().y());
        return true;
    }
    default:
        return View::event(event);
    }
}

void TableView::wheelEvent(QWheelEvent* event) {
    if (!scrollEnabled_)
        return;
    // Pixel deltas are used as given, while one wheel notch of 120 angle units scrolls 60 points.
    // The sign is flipped so scrolling up lowers the offset.
    const double dy = event->pixelDelta().isNull() ? -event->angleDelta().y() / 120.0 * 60
                                                   : -event->pixelDelta().y();
    setOffsetInternal(std::clamp(offset_ + dy, minOffset(), maxOffset()));
}

void TableView::onScrollerState(QScroller::State state) {
    const QScroller::State previous = scrollerState_;
    scrollerState_ = state;
    auto* d = delegate_.get();
    // Each transition is reported once; previous tells which transition just happened.
    if (state == QScroller::Dragging) {
        dragging_ = true;
        decelerating_ = false;
        if (d)
            d->willBeginDragging(this);
        return;
    }
    if (previous == QScroller::Dragging) {
        dragging_ = false;
        // A drag that ends in Scrolling carries on as deceleration; ending straight in Inactive
        // means there is none.
        const bool decelerate = state == QScroller::Scrolling;
        decelerating_ = decelerate;
        const QPointF velocity = QScroller::scroller(this)->velocity();
        if (d)
            d->willEndDragging(this, velocity);
        if (auto* d2 = delegate_.get())
            d2->didEndDragging(this, decelerate);
        return;
    }
    // The end of deceleration is reported only after a Scrolling phase that followed a
    // drag-tracked state change, never for setContentOffset glides.
    if (previous == QScroller::Scrolling && state == QScroller::Inactive) {
        decelerating_ = false;
        if (d)
            d->didEndDecelerating(this);
    }
}

// Runs the delegate sequence of a real drag synchronously. A positive dy lowers the offset
// (content moves down), and with decelerate another half of dy is applied, reported as velocity
// opposite to dy's sign.
void TableView::simulateDrag(double dy, bool decelerate) {
    dragging_ = true;
    if (auto* d = delegate_.get())
        d->willBeginDragging(this);
    setOffsetInternal(std::clamp(offset_ - dy, minOffset(), maxOffset()));
    dragging_ = false;
    const QPointF velocity(0, decelerate ? (dy < 0 ? 1.0 : -1.0) : 0.0);
    if (auto* d = delegate_.get())
        d->willEndDragging(this, velocity);
    if (auto* d = delegate_.get())
        d->didEndDragging(this, decelerate);
    if (decelerate) {
        setOffsetInternal(std::clamp(offset_ - dy / 2, minOffset(), maxOffset()));
        if (auto* d = delegate_.get())
            d->didEndDecelerating(this);
    }
}

// Mouse over the rows: a vertical drag scrolls (the pressed row or button is cancelled), a
// leftward drag on an editable row shows its delete button, anything else is a touch.
bool TableView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    // Only presses, moves and releases on this table or its descendants are examined; the index
    // strip handles its own touches.
    if (!watched->isWidgetType() || !isVisible())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != this && !isAncestorOf(widget))
        return false;
    if (indexStrip_->isAncestorOf(widget) || widget == indexStrip_)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The global position is mapped into the table, because the watched widget may be any
    // descendant.
    const QPointF at = mapFromGlobal(mouse->globalPosition());
    const auto time = mouse->timestamp();
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton || !receivesTouches())
            return false;
        // With a delete button showing, a press anywhere else dismisses it and is swallowed, so
        // the pressed widget never sees that press.
        if (deleteRow_ && widget != deleteButton_) {
            hideDeleteButton();
            drag_ = Drag::None;
            return true;
        }
        stopGlide();
        drag_ = Drag::Pending;
        pressAt_ = at;
        pressed_ = widget;
        // The press itself passes through, so the child shows its pressed state until a move
        // decides otherwise.
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (drag_ == Drag::Pending) {
            const QPointF d = at - pressAt_;
            const auto row = indexPathForRowAtPoint(pressAt_);
            auto* source = dataSource_.get();
            // Scrolling wins when the vertical move exceeds kDragStart and is at least as large as
            // the horizontal one. For example, d = (5, 10) scrolls, while d = (-12, 4) may swipe
            // if the row is editable.
            if (scrollEnabled_ && std::abs(d.y()) > kDragStart &&
                std::abs(d.y()) >= std::abs(d.x())) {
                drag_ = Drag::Vertical;
                if (auto* v = qobject_cast<View*>(pressed_.data()))
                    v->touchesCancelled();
                // The scroller is fed the original press point, so the distance already moved
                // counts toward the scroll.
                QScroller::scroller(this)->handleInput(QScroller::InputPress, pressAt_, time);
            } else if (d.x() < -kDragStart && std::abs(d.x()) > std::abs(d.y()) && row && source &&
                       source->canEditRow(this, *row)) {
                drag_ = Drag::Swipe;
                if (auto* v = qobject_cast<View*>(pressed_.data()))
                    v->touchesCancelled();
                swipeDelete(*row);
                return true;
            } else {
                // Small or unqualified moves stay pending and pass through to the child.
                return false;
            }
        }
        if (drag_ == Drag::Vertical) {
            QScroller::scroller(this)->handleInput(QScroller::InputMove, at, time);
            return true;
        }
        // After a swipe, further moves are swallowed until the release.
        return drag_ == Drag::Swipe;
    }
    // Release.
    const Drag was = drag_;
    // Drag state resets on every release, including releases that pass through.
    drag_ = Drag::None;
    if (was == Drag::Vertical) {
        QScroller::scroller(this)->handleInput(QScroller::InputRelease, at, time);
        return true;
    }
    return was == Drag::Swipe;
}

// --- swipe to delete -------------------------------------------------------------------------

void TableView::swipeDelete(const IndexPath& ip) {
    auto* source = dataSource_.get();
    TableViewCell* cell = cellForRow(ip);
    // Editability is checked here as well as in eventFilter.
    if (!source || !cell || !source->canEditRow(this, ip))
        return;
    // Only one row shows a delete button at a time.
    hideDeleteButton();
    // The button is created on first use and reused by later swipes.
    if (!deleteButton_) {
        deleteButton_ = new Button(QRectF(), this);
        deleteButton_->setBackgroundColor(QColor(255, 59, 48));
        deleteButton_->setTitle(QStringLiteral("删除"));
        deleteButton_->setTitleColor(Qt::white);
        deleteButton_->setTitleFont(systemFont(17));
        connect(deleteButton_, &Button::touchUpInside, this, &TableView::commitDelete);
    }
    deleteRow_ = ip;
    // The cell slides left by the button's width, so the button fills the space it leaves.
    cell->setTranslation(QPointF(-kDeleteWidth, 0));
    deleteButton_->setFrame(QRectF(frame().width() - kDeleteWidth, cell->frame().y(), kDeleteWidth,
                                   cell->frame().height()));
    deleteButton_->show();
    deleteButton_->raise();
}

Button* TableView::deleteButton() const {
    return deleteButton_ && deleteButton_->isVisible() ? deleteButton_ : nullptr;
}

void TableView::hideDeleteButton() {
    if (!deleteRow_)
        return;
    if (TableViewCell* cell = cellForRow(*deleteRow_))
        cell->setTranslation({});
    deleteRow_.reset();
    if (deleteButton_)
        deleteButton_->hide();
}

void TableView::commitDelete() {
    if (!deleteRow_)
        return;
    // Copied before hideDeleteButton clears deleteRow_.
    const IndexPath ip = *deleteRow_;
    hideDeleteButton();
    // The data source is told after the button is hidden; the table itself removes no row.
    if (auto* source = dataSource_.get())
        source->commitDelete(this, ip);
}

int TableView::widgetCountForTesting() const {
    int count = 0;
    for (QObject* child : children()) {
        // Counts cells and header or footer views still parented to the table, including hidden
        // pooled ones.
        if (qobject_cast<TableViewCell*>(child) || child->property(kSectionProperty).isValid())
            ++count;
    }
    return count;
}

} // namespace ui
