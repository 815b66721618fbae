// SPDX-License-Identifier: GPL-3.0-or-later
// The recents list far down a long history, turned there with the mouse wheel: a swipe
// deletion, a return to the tab and calls placed meanwhile keep every row read (none twice,
// none left out) and the row under the pointer where it was; a list at its top stays there,
// the calls placed since coming in first.
#include "RecentsFixture.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Common/HomeTabbar.h"
#include "DKVoip/Core/Common/View/LatestCallCell.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "support/ui/Touch.h"

#include <QVariantMap>

namespace {

enum class Step { DeleteBelowPointer, DeleteLastRow, ReturnToTab, CallsThenReturn };

struct PlaceCase {
    const char* name;
    int calls;  // one per number, each number different
    int topRow; // turned until this row stands at the top of the list; -1: to the end
    Step step;
    int pointerRise; // the row under the pointer afterwards stood this many rows above it
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

QStringList numbersFrom(qint64 first, int count) {
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(QString::number(first + i));
    return numbers;
}

} // namespace

class RecentsPlace : public RecentsTest {
protected:
    ui::TableView* table() const { return screen->tableview(); }

    // One notch at a time, as a hand turns it; the end is where a notch moves nothing more.
    void turnTo(int topRow) {
        for (int turns = 0; turns < 400; ++turns) {
            const int rows = int(screen->dataArray().size());
            const double offset = table()->contentOffset().y();
            if (topRow >= 0 && topRow < rows &&
                table()->rectForRow({0, topRow}).top() <= offset + table()->contentInset().top)
                return;
            turnWheel(table(), 1);
            if (topRow < 0 && table()->contentOffset().y() == offset &&
                screen->dataArray().size() == rows)
                return;
        }
        FAIL() << "the wheel never brought the list there";
    }

    QString textOfRow(int row) const {
        auto* cell = qobject_cast<LatestCallCell*>(table()->cellForRow({0, row}));
        return cell ? cell->nameLabel->text() : QString();
    }

    QStringList shownNumbers() const {
        QStringList numbers;
        for (const CallRun& run : screen->dataArray())
            numbers.append(run.first().address);
        return numbers;
    }

    void swipeAwayRow(int row) {
        ui::TableViewCell* cell = table()->cellForRow({0, row});
        ASSERT_TRUE(cell) << "row " << row << " is on screen";
        swipeLeft(cell);
        ASSERT_TRUE(table()->deleteButton()) << "the swipe shows the delete button";
        tap(table()->deleteButton());
    }

    void leaveAndReturn(const QStringList& placedMeanwhile) {
        tap(homeBar->contactButton());
        harness.settle();
        ASSERT_EQ(tabs->selectedIndex(), 0);
        storeCalls(placedMeanwhile);
        tap(homeBar->latestCallButton());
        harness.settle();
        ASSERT_EQ(tabs->selectedIndex(), 1);
    }

    // The wheel turned back, a notch at a time, until the list stands at its top.
    void turnToTheTop() {
        for (int turns = 0; turns < 400; ++turns) {
            if (table()->contentOffset().y() <= -table()->contentInset().top)
                return;
            turnWheel(table(), -1);
        }
        FAIL() << "the wheel never brought the list back to its top";
    }

    // The number of the row just under the navigation bar, the first a person reads.
    QString rowUnderTheBar() const {
        const auto ip = table()->indexPathForRowAtPoint(
            QPointF(table()->width() / 2.0, table()->contentInset().top + 1));
        return ip ? textOfRow(ip->row) : QString();
    }

    // A stranger's number dialled on the pad, answered and hung up: the call screen closes.
    void callFromThePad(const QString& number) {
        tap(homeBar->latestCallButton());
        harness.advance(400);
        ASSERT_TRUE(screen->keyboard());
        for (const QChar key : number)
            tap(screen->keyboard()->keyFor(QString(key)));
        tap(screen->keyboardBar()->dialButton());
        ASSERT_TRUE(callScreen());
        harness.advance(300);
        harness.notifications().post("VoIPEventNotification", {}, {{"KVoIPEvent", 5}});
        harness.advance(2000);
        harness.notifications().post("VoIPEventNotification", {},
                                     {{"KVoIPEvent", 3}, {"KVoIPEventInfo", 0}});
        harness.advance(3200);
        harness.settle();
        ASSERT_EQ(screen->presentedViewController(), nullptr) << "the call screen closed";
    }
};

class RecentsPlaceTest : public RecentsPlace, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RecentsPlaceTest, TheListKeepsItsRowsAndItsPlace) {
    const PlaceCase& c = GetParam();
    const QStringList history = numbersFrom(13000000000LL, c.calls);
    storeCalls(history);
    openHome();
    turnTo(c.topRow);
    const int rowsRead = int(screen->dataArray().size());
    ASSERT_GT(rowsRead, CallRunPages::kDefaultPageSize) << "the list is past its first page";
    const RowUnderPointer before = rowUnderPointer(table());
    ASSERT_GE(before.row, 0);
    const double offsetBefore = table()->contentOffset().y();

    QStringList expected = history;
    int added = 0;
    switch (c.step) {
    case Step::DeleteBelowPointer:
        expected.removeAt(before.row + 1);
        swipeAwayRow(before.row + 1);
        added = -1;
        break;
    case Step::DeleteLastRow:
        expected.removeAt(rowsRead - 1);
        swipeAwayRow(rowsRead - 1);
        added = -1;
        break;
    case Step::ReturnToTab:
        leaveAndReturn({});
        break;
    case Step::CallsThenReturn: {
        const QStringList placed = numbersFrom(13900000000LL, 3);
        leaveAndReturn(placed);
        expected = placed + expected;
        added = 3;
        break;
    }
    }

    const QStringList shown = shownNumbers();
    EXPECT_GE(shown.size(), rowsRead + added) << "the rows read stay read";
    EXPECT_EQ(shown, expected.mid(0, shown.size())) << "no row twice, none left out";
    const RowUnderPointer after = rowUnderPointer(table());
    EXPECT_EQ(textOfRow(after.row), history.value(before.row - c.pointerRise))
        << "offset " << offsetBefore << " -> " << table()->contentOffset().y();
    EXPECT_EQ(after.depth, before.depth);
}

INSTANTIATE_TEST_SUITE_P(
    PastThePage, RecentsPlaceTest,
    ::testing::Values(
        PlaceCase{"DeleteBelowThePointer", CallRunPages::kDefaultPageSize * 2 + 20, 80,
                  Step::DeleteBelowPointer, 0},
        // At the list's end the rows above a deleted last row come down to fill its place.
        PlaceCase{"DeleteTheLastRowRead", CallRunPages::kDefaultPageSize * 2, -1,
                  Step::DeleteLastRow, 1},
        PlaceCase{"ReturnToTheTab", CallRunPages::kDefaultPageSize * 2 + 20, 80, Step::ReturnToTab,
                  0},
        PlaceCase{"CallsPlacedMeanwhile", CallRunPages::kDefaultPageSize * 2 + 20, 80,
                  Step::CallsThenReturn, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A list standing at its top shows the newest calls: one placed since, from the pad or by
// another program, comes in first under the bar instead of above the screen.
struct TopCase {
    const char* name;
    int calls;
    bool wentDeep;   // the wheel took the list past its first page and back to its top
    bool fromThePad; // else two calls stored while another tab was shown
};

void PrintTo(const TopCase& c, std::ostream* out) {
    *out << c.name;
}

class RecentsTopTest : public RecentsPlace, public ::testing::WithParamInterface<TopCase> {};

TEST_P(RecentsTopTest, AtItsTopTheListShowsTheNewestCallFirst) {
    const TopCase& c = GetParam();
    const QStringList history = numbersFrom(13000000000LL, c.calls);
    storeCalls(history);
    openHome();
    if (c.wentDeep) {
        turnTo(80);
        turnToTheTop();
    }
    ASSERT_EQ(rowUnderTheBar(), history.first());
    const int rowsRead = int(screen->dataArray().size());

    QStringList placed;
    if (c.fromThePad) {
        placed = QStringList{QStringLiteral("02188889999")};
        callFromThePad(placed.first());
    } else {
        placed = numbersFrom(13900000000LL, 2);
        leaveAndReturn(placed);
    }

    EXPECT_EQ(rowUnderTheBar(), placed.first());
    EXPECT_EQ(table()->contentOffset().y(), -table()->contentInset().top);
    const QStringList shown = shownNumbers();
    EXPECT_GE(shown.size(), rowsRead + placed.size()) << "the rows read stay read";
    EXPECT_EQ(shown, (placed + history).mid(0, shown.size()));
}

INSTANTIATE_TEST_SUITE_P(NewCalls, RecentsTopTest,
                         ::testing::Values(TopCase{"ACallFromThePad", 30, false, true},
                                           TopCase{"CallsStoredMeanwhileAfterGoingDeep",
                                                   CallRunPages::kDefaultPageSize * 2 + 20, true,
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });
