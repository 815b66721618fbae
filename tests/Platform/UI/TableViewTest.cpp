// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TableView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"
#include "support/LogCapture.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Sections of numbered rows; counts cells made and logs what the table tells.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<int> counts{30, 30, 30};
    int made = 0;
    QStringList log;
    std::function<void()> onSelect;
    // Set by no line shown here; cellForRow creates every cell the same way whatever its value.
    bool useRegistration = true;
    // Unset by default, and then every row gets an empty detail text.
    std::function<QString(const IndexPath&)> detail; // the rows' detail texts; none when unset

    int numberOfSections(TableView*) override { return int(counts.size()); }
    int numberOfRows(TableView*, int s) override { return counts[s]; }
    // Takes a cell from the table's "row" reuse queue and creates one only when the queue is
    // empty, counting each creation in made. Title and detail are set again on every call, so a
    // reused cell never shows the row it last held.
    TableViewCell* cellForRow(TableView* table, const IndexPath& ip) override {
        TableViewCell* cell = table->dequeueReusableCell("row");
        if (!cell) {
            ++made;
            cell = new TableViewCell(TableViewCell::Style::Subtitle, "row");
        }
        cell->textLabel()->setText(QStringLiteral("%1-%2").arg(ip.section).arg(ip.row));
        // An empty string rather than skipping the call, so a reused cell that showed a detail
        // loses it when it moves to a row without one.
        cell->detailTextLabel()->setText(detail ? detail(ip) : QString());
        return cell;
    }
    // Section number to letter: section 0 gives "A" and section 2 gives "C".
    QString titleForHeader(TableView*, int s) override { return QString(QChar('A' + s)); }
    QStringList sectionIndexTitles(TableView*) override { return {"A", "B", "C"}; }
    // Only even rows can be edited: row 2 can, row 1 cannot. The swipe test depends on both cases.
    bool canEditRow(TableView*, const IndexPath& ip) override { return ip.row % 2 == 0; }
    // Deletes by lowering the section's count and reloading, so numberOfRows afterwards reads the
    // lowered count, for example 30 becomes 29.
    void commitDelete(TableView* table, const IndexPath& ip) override {
        log << QStringLiteral("delete %1-%2").arg(ip.section).arg(ip.row);
        counts[ip.section]--;
        table->reloadData();
    }
    void didSelectRow(TableView*, const IndexPath& ip) override {
        log << QStringLiteral("select %1-%2").arg(ip.section).arg(ip.row);
        if (onSelect)
            onSelect();
    }
    void willBeginDragging(TableView*) override { log << "will-begin"; }
    void willEndDragging(TableView*, const QPointF&) override { log << "will-end"; }
    // The flag is written as a number, so the log reads "did-end 0" or "did-end 1".
    void didEndDragging(TableView*, bool decelerate) override {
        log << QStringLiteral("did-end %1").arg(decelerate);
    }
    void didEndDecelerating(TableView*) override { log << "did-end-decelerating"; }
};

// Every test gets a new harness, data source and table, so counts, made and log start clean each
// time.
class TableViewTest : public ::testing::Test {
protected:
    ScreenHarness harness;
    Rows rows;
    TableView* table = nullptr;
    void SetUp() override {
        // A 320 by 568 plain table placed in the harness window, the viewport that the row counts
        // below are worked from.
        table = new TableView(QRectF(0, 0, 320, 568), TableView::Style::Plain, &harness.window());
        // One object serves as both data source and delegate, so deletions and selections change
        // the same counts and log.
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        // Without this reload no cells are laid out, and visibleIndexPaths would be empty at the
        // start of each test.
        table->reloadData();
    }
};

// A subtitle row without a detail centres its title; with one, the title sits above it. A
// reused cell follows the kind of row it moves to.
TEST_F(TableViewTest, SubtitleRowsCentreATitleWithoutDetail) {
    // Odd rows get a detail and even rows get none: row 1 gets "detail" and row 0 gets an empty
    // string.
    rows.detail = [](const IndexPath& ip) { return ip.row % 2 ? QString("detail") : QString(); };
    // Reloads so the cells already on screen pick up the new detail texts.
    table->reloadData();
    // Steps of one row height (44), so the rows at each screen position swap between odd and even.
    // Recycled cells must switch layouts.
    for (const double offset : {0.0, 44.0, 88.0}) {
        table->setContentOffset(QPointF(0, offset));
        const QList<IndexPath> visible = table->visibleIndexPaths();
        ASSERT_FALSE(visible.isEmpty());
        for (const IndexPath& ip : visible) {
            TableViewCell* cell = table->cellForRow(ip);
            const QRectF title = cell->textLabel()->frame();
            // Half the cell's own height, in the cell's coordinates: a 44-point row gives 22.
            const double rowMiddle = cell->frame().height() / 2;
            // On an odd row the title ends at the middle, leaving the lower half for the detail.
            // On an even row the title is centred.
            if (ip.row % 2)
                EXPECT_EQ(title.bottom(), rowMiddle) << ip.row << " at " << offset;
            else
                EXPECT_EQ(title.center().y(), rowMiddle) << ip.row << " at " << offset;
        }
    }
}

TEST_F(TableViewTest, OnlyVisibleRowsExistAndCellsAreReused) {
    // 568 points: the first header (22) and rows of 44 up to the bottom edge.
    const QList<IndexPath> visible = table->visibleIndexPaths();
    // 568 less the 22-point header leaves 546 points. At 44 points a row, 546 / 44 = 12.4, so rows
    // 0 to 12 are at least partly on screen.
    EXPECT_EQ(visible.size(), 13);
    EXPECT_EQ(visible.front(), (IndexPath{0, 0}));
    // Row 20 is off screen at offset 0, so it has no cell.
    EXPECT_EQ(table->cellForRow(IndexPath{0, 20}), nullptr);
    // An index in a section that does not exist gives null rather than failing.
    EXPECT_EQ(table->cellForRow(IndexPath{7, 0}), nullptr); // no such section
    const int madeAtStart = rows.made;
    // Offsets run from 0 to 1950, past the end of section 0 at 22 + 30 × 44 = 1342, so cells leave
    // and enter throughout.
    for (int i = 0; i < 40; ++i)
        table->setContentOffset(QPointF(0, i * 50));
    // Scrolling may create at most two more cells; the rest must come from the reuse queue.
    EXPECT_LE(rows.made, madeAtStart + 2);
    // Puts an upper bound on the table's widgets after scrolling, so cells that scroll away are
    // reused or removed rather than piling up.
    EXPECT_LE(table->widgetCountForTesting(), 13 + 3 + 2 + 3);
    EXPECT_EQ(rowTexts(table).front(),
              table->cellForRow(table->visibleIndexPaths().front())->textLabel()->text());
}

TEST_F(TableViewTest, HeadersFloatInThePlainStyle) {
    table->setContentOffset(QPointF(0, 200));
    // In content coordinates row 5 spans 22 + 5 × 44 = 242 to 286. Its centre, 264, less the
    // offset of 200 gives view y = 64.
    const QRectF row = table->rectForRow(IndexPath{0, 5});
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, row.center().y() - 200)),
              (IndexPath{0, 5}));
    // The header of section 0 sits at the top edge while its rows scroll below it.
    QWidget* header = table->childAt(QPoint(100, 5));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(qobject_cast<TableViewCell*>(header), nullptr);
}

TEST_F(TableViewTest, IndexStripJumpsToTheSection) {
    View* strip = table->sectionIndexView();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(table->sectionIndexTitles(), QStringList({"A", "B", "C"}));
    // Three titles of 15 points each, centred in the strip: the top margin is (height − 45) / 2.
    const double top = (strip->frame().height() - 3 * 15) / 2;
    // top + 30 + 7 is the middle of the third title, "C", which stands for section 2.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(7, int(top + 15 * 2 + 7)));
    // The jump leaves 22 points above section 2's first row for its header, so row 2-0 is the
    // first visible row.
    EXPECT_EQ(table->contentOffset().y(), table->rectForRow(IndexPath{2, 0}).top() - 22);
    EXPECT_EQ(table->visibleIndexPaths().front(), (IndexPath{2, 0}));
}

TEST_F(TableViewTest, DragHooksComeInOrder) {
    // Without deceleration the drag gives three hooks and ends with "did-end 0". With deceleration
    // it ends with "did-end 1" and then "did-end-decelerating".
    table->simulateDrag(-100, false);
    EXPECT_EQ(rows.log, QStringList({"will-begin", "will-end", "did-end 0"}));
    rows.log.clear();
    table->simulateDrag(-100, true);
    EXPECT_EQ(rows.log,
              QStringList({"will-begin", "will-end", "did-end 1", "did-end-decelerating"}));
}

TEST_F(TableViewTest, MouseDragScrollsThroughTheScroller) {
    QWidget* at = table->childAt(QPoint(100, 300));
    ASSERT_NE(at, nullptr);
    // The press goes to the child widget under the point, so the table point is converted into
    // that child's coordinates.
    const QPoint start = at->mapFrom(table, QPoint(100, 300));
    QTest::mousePress(at, Qt::LeftButton, {}, start);
    // Ten upward moves of 20 points with a 5 ms delay each, 200 points in all.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(at, start - QPoint(0, i * 20), 5);
    // The scroller moves the content on its own frame timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->contentOffset().y() > 0; }, 2000));
    QTest::mouseRelease(at, Qt::LeftButton, {}, start - QPoint(0, 200), 5);
    // Waits until the scroller has stopped, including any deceleration, before reading the log.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QScroller::scroller(table)->state() == QScroller::Inactive; }, 5000));
    ASSERT_GE(rows.log.size(), 3);
    EXPECT_EQ(rows.log.mid(0, 2), QStringList({"will-begin", "will-end"}));
    // Whether the release leads to deceleration depends on timing, so both endings are accepted.
    // "did-end-decelerating" must follow only after "did-end 1".
    const bool decelerated = rows.log[2] == "did-end 1";
    EXPECT_EQ(rows.log.mid(3), decelerated ? QStringList({"did-end-decelerating"}) : QStringList());
    // A drag that began on a row must not select it.
    EXPECT_EQ(rows.log.filter("select").size(), 0);
}

TEST_F(TableViewTest, AnimatedScrollGlidesToTheRow) {
    table->scrollToRow(IndexPath{1, 0}, TableView::ScrollPosition::Top, true);
    // An animated scroll does not move the offset until time advances.
    EXPECT_EQ(table->contentOffset().y(), 0);
    // The harness advances animation time in fixed steps: 150 ms here gives a midpoint, and 350 ms
    // in all reaches the end.
    harness.advance(150);
    const double half = table->contentOffset().y();
    // With 22-point headers and 44-point rows: 22 + 30 × 44 + 22 = 1364.
    const double target = table->rectForRow(IndexPath{1, 0}).top();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, target);
    harness.advance(200);
    EXPECT_EQ(table->contentOffset().y(), target);
    EXPECT_EQ(table->visibleIndexPaths().front(), (IndexPath{1, 0}));
}

TEST_F(TableViewTest, TapSelectsAndReloadInsideTheDelegateIsSafe) {
    // Reloading from inside the selection callback recycles the cells while the tap is still being
    // handled.
    rows.onSelect = [&] { table->reloadData(); };
    tap(table->cellForRow(IndexPath{0, 2}));
    EXPECT_EQ(rows.log, QStringList({"select 0-2"}));
    table->tapRow(IndexPath{0, 3});
    EXPECT_EQ(rows.log.back(), "select 0-3");
    // Section 9 does not exist, so no select is logged and the log keeps its two entries.
    table->tapRow(IndexPath{9, 9}); // out of range: nothing
    EXPECT_EQ(rows.log.size(), 2);
}

TEST_F(TableViewTest, SwipeRevealsDeleteOnEditableRowsOnly) {
    // Row 1 is odd, so canEditRow refuses it and no delete button appears.
    table->swipeDelete(IndexPath{0, 1});
    EXPECT_EQ(table->deleteButton(), nullptr);
    table->swipeDelete(IndexPath{0, 2});
    ASSERT_NE(table->deleteButton(), nullptr);
    EXPECT_EQ(table->deleteButton()->currentTitle(), "删除");
    // Tapping the button runs commitDelete, which lowers the section's count and reloads. The
    // button is gone after that.
    EXPECT_TRUE(tapButtonTitled("删除"));
    EXPECT_EQ(rows.log, QStringList({"delete 0-2"}));
    EXPECT_EQ(table->numberOfRows(0), 29);
    EXPECT_EQ(table->deleteButton(), nullptr);
}

TEST_F(TableViewTest, BadDataSourcesAreSurvived) {
    // Gives a negative row count for section 0 and never returns a cell.
    struct Bad : TableViewDataSource {
        int numberOfSections(TableView*) override { return 2; }
        int numberOfRows(TableView*, int s) override { return s == 0 ? -5 : 2; }
        TableViewCell* cellForRow(TableView*, const IndexPath&) override { return nullptr; }
    } bad;
    // Collects log output while it exists, so the two warnings can be checked below.
    LogCapture logs;
    table->setDataSource(&bad);
    table->reloadData();
    // A negative count is read as zero rows.
    EXPECT_EQ(table->numberOfRows(0), 0);
    ASSERT_NE(table->cellForRow(IndexPath{1, 1}), nullptr); // an empty cell stands in
    EXPECT_TRUE(logs.contains("negative row count"));
    EXPECT_TRUE(logs.contains("no cell"));
}

} // namespace

TEST_F(TableViewTest, AHeaderSetAgainOrTakenAndPutBackSurvives) {
    auto* header = new View(QRectF(0, 0, 320, 100));
    // Turns null if the header is deleted, so it shows whether setting the same header twice
    // destroyed it.
    QPointer<View> alive = header;
    table->setTableHeaderView(header);
    table->setTableHeaderView(header);
    ASSERT_TRUE(alive);
    EXPECT_EQ(table->tableHeaderView(), header);
    // Rows move down by the header's 100 points, below section 0's 22-point header.
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).top(), 100 + 22);

    // Ownership returns to the caller through the unique_ptr, and the rows move back up to 22.
    std::unique_ptr<View> taken = table->takeTableHeaderView();
    EXPECT_EQ(taken.get(), header);
    EXPECT_EQ(table->tableHeaderView(), nullptr);
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).top(), 22);

    // release() passes ownership back to the table. The header must be its child again, visible,
    // with the rows shifted again.
    table->setTableHeaderView(taken.release());
    ASSERT_TRUE(alive);
    EXPECT_EQ(header->parentWidget(), table);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(table->rectForRow(IndexPath{0, 0}).top(), 100 + 22);
}
