// SPDX-License-Identifier: GPL-3.0-or-later
// The in-call views and the end-of-call card on their own.
#include "CallScreenFixture.h"

#include "DKVoip/Core/Common/CallScreen/CallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/DialPad.h"
#include "DKVoip/Core/Common/CallScreen/EndCallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/MenuCallView.h"
#include "DKVoip/Core/Common/CallScreen/RecentCallView.h"
#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "DKVoip/Core/Common/View/LatestCallCell.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>

namespace {

// Checks the call screen's views built on their own, with no call controller: the menu's button
// layout, titles and taps, the dial pad's key frames and the characters it reports, the info
// view's shrinking number, the recent-calls pane's grouping, naming, paging and re-reading, and
// the end-of-call card's time and saving texts. The two recording delegates collect what the menu
// and the pad report, so taps can be checked in order. The pane tests first fill the call store
// and contacts through fixture helpers, then build the pane, which reads that store. They scroll
// it with turnWheel, and rowUnderPointer records which row sits under the pointer and how far into
// it.
class RecordingMenuDelegate : public QObject, public MenuCallViewDelegate {
public:
    void menuButtonClicked(int position) override { positions << position; }
    QList<int> positions;
};

class RecordingPadDelegate : public QObject, public PadDelegate {
public:
    void didDialNumericKeyPressed(ui::Button* key) override { titles << key->title(); }
    QStringList titles;
};

// Only the pixmap's size matters to the layout checks; the fill just gives it defined content.
QPixmap blank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::red);
    return p;
}

} // namespace

TEST_F(CallScreenTest, MenuPlacesImagesAndTitles) {
    MenuCallView menu(QRectF(0, 0, 320, 58));
    menu.show();
    PushButton* b = menu.buttonAtPosition(1);
    // Buttons sit at positions 0 to 3. Position 0's content starts 5 pt further right than
    // position 1's, and any position past 3 yields a null button.
    EXPECT_EQ(menu.buttonAtPosition(0)->contentRect(), QRectF(23, 15, 40, 40));
    EXPECT_EQ(b->contentRect(), QRectF(18, 15, 40, 40));
    EXPECT_EQ(menu.buttonAtPosition(3)->frame(), QRectF(234, 0, 76, 76));
    EXPECT_EQ(menu.buttonAtPosition(4), nullptr);

    // The two pixmaps are 50 by 30, so the rects below can be checked against known sizes.
    menu.setTitle("静音", blank(50, 30), blank(50, 30), 1);
    // The image rect does not depend on the content rect passed in: an empty rect still gives the
    // image's own 50 by 30 size at (13, 23).
    EXPECT_EQ(b->imageRectForContentRect({}), QRectF(13, 23, 50, 30));
    const QRectF title = b->titleRectForContentRect(b->contentRect());
    EXPECT_EQ(title.y(), 45) << "content height + 15, counted from the top";
    // Centred on the content rect: x 18 plus half of the 40 pt width gives 38.
    EXPECT_NEAR(title.center().x(), 38, 0.01);
    EXPECT_EQ(b->titleFont().pointSizeF(), ui::systemFont(11).pointSizeF());
    // With no button at position 4, this call must change nothing and must not crash.
    menu.setTitle("x", blank(10, 10), {}, 4); // ignored

    RecordingMenuDelegate delegate;
    // The delegate is passed twice, once as the QObject and once as the interface it implements.
    menu.setDelegate(&delegate, &delegate);
    b->sendTap();
    menu.buttonAtPosition(3)->sendTap();
    // Positions arrive in tap order, one entry per tap.
    EXPECT_EQ(delegate.positions, (QList<int>{1, 3}));
    EXPECT_FALSE(b->isSelected()) << "the menu leaves the selected state to the screen";
}

TEST_F(CallScreenTest, KeypadKeysReportTheirCharacter) {
    DialPad pad(QRectF(0, 0, 320, 261));
    pad.show();
    RecordingPadDelegate delegate;
    pad.setDelegate(&delegate, &delegate);
    // The key names "star" and "pone" report "*" and "#"; digit keys report their digit.
    for (const char* key : {"star", "pone", "0", "7"})
        pad.keyNamed(key)->sendTap();
    EXPECT_EQ(delegate.titles, (QStringList{"*", "#", "0", "7"}));
    // Three columns of 105, 108 and 105 pt with 1 pt gaps (x 0, 106, 215) and rows 66 pt tall with
    // 1 pt gaps (y 1, 68, 135, 202).
    EXPECT_EQ(pad.keyNamed("1")->frame(), QRectF(0, 1, 105, 66));
    EXPECT_EQ(pad.keyNamed("5")->frame(), QRectF(106, 68, 108, 66));
    EXPECT_EQ(pad.keyNamed("pone")->frame(), QRectF(215, 202, 105, 66));
    // Key titles are drawn transparent, yet title() still carries the character the delegate
    // receives.
    EXPECT_EQ(pad.keyNamed("5")->titleColor(), QColor(Qt::transparent));
}

TEST_F(ShortCallScreenTest, ShortKeypadRows) {
    // The short layout's pad starts 20 pt above its origin, and its rows are 51 pt tall.
    DialPad pad(QRectF(0, -20, 320, 206));
    EXPECT_EQ(pad.keyNamed("1")->frame(), QRectF(2, 1, 104, 51));
    EXPECT_EQ(pad.keyNamed("0")->frame(), QRectF(108, 157, 105, 51));
}

TEST_F(CallScreenTest, InfoViewShrinksAndCutsAtTheHead) {
    // initWithDefaultSize hands back a heap view that the caller owns, hence the delete at the
    // end.
    CallInfoView* info = CallInfoView::initWithDefaultSize();
    EXPECT_EQ(info->frame(), QRectF(0, 0, 320, 96));
    // Six copies of a 13-digit number make 78 characters, far wider than a 320 pt label.
    const QString longNumber = QString("8613800138000").repeated(6);
    info->refreshNumber(longNumber);
    EXPECT_EQ(info->number(), longNumber);
    // Even at 15 px the text still does not fit, so the label cuts off its head and keeps the
    // tail, while number() keeps the full string.
    EXPECT_EQ(info->numberLabel()->displayedFont().pixelSize(), 15);
    EXPECT_TRUE(info->numberLabel()->displayedText().endsWith("8000"));
    EXPECT_FALSE(info->numberLabel()->displayedText().startsWith("8613"));
    info->setStatus("00:00:01");
    EXPECT_EQ(info->status(), "00:00:01");
    delete info;
}

TEST_F(CallScreenTest, RecentPaneGroupsRunsAndNamesContacts) {
    // The first contact's name is a single space, so it cannot serve as a display name.
    setContacts({{" ", {"139"}}, {"王五", {"137"}}});
    // Stored in this order, neighbouring calls to the same number form one run: 138 three times,
    // then 139, 138 and 137, which makes 4 runs, the first of size 3.
    storeCalls({"138", "138", "138", "139", "138", "137"});
    RecentCallView pane(QRectF(0, 0, 320, 180));
    // Resized as well as framed, so the table lays out cells for the full 180 pt height.
    pane.resize(320, 180);
    pane.show();
    ASSERT_EQ(pane.zlcalls().size(), 4);
    EXPECT_EQ(pane.zlcalls()[0].size(), 3);
    EXPECT_TRUE(pane.noCallsView()->isHidden());
    auto* first = qobject_cast<LatestCallCell*>(pane.tableView()->cellForRow({0, 0}));
    auto* second = qobject_cast<LatestCallCell*>(pane.tableView()->cellForRow({0, 1}));
    auto* third = qobject_cast<LatestCallCell*>(pane.tableView()->cellForRow({0, 2}));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->nameLabel->text(), "138");
    // A run of more than one call shows its count in brackets beside the name; a single call shows
    // an empty phone label.
    EXPECT_EQ(first->phoneLabel->text(), "(3)");
    // The count label starts 20 pt past the name's drawn width.
    EXPECT_EQ(first->phoneLabel->frame().x(),
              ui::Label::textWidth("138", first->nameLabel->font()) + 20);
    EXPECT_EQ(second->nameLabel->text(), "139") << "a contact named \" \" shows the number";
    EXPECT_EQ(second->phoneLabel->text(), "");
    EXPECT_EQ(third->phoneLabel->text(), "");
    const double d =
        ui::Label::textWidth(first->date_timeLabel->text(), first->date_timeLabel->font());
    // The call-out mark sits 30 pt past the date text's width, at y 43, and is 8 by 8.
    EXPECT_EQ(first->callOutImageView->frame(), QRectF(d + 30, 43, 8, 8));
    EXPECT_TRUE(first->detailBtn->isHidden());
    EXPECT_FALSE(first->isUserInteractionEnabled());
    auto* fourth = qobject_cast<LatestCallCell*>(pane.tableView()->cellForRow({0, 3}));
    // A fourth row may lie below the 180 pt pane and have no cell yet, so it is only checked when
    // one exists.
    if (fourth)
        EXPECT_EQ(fourth->nameLabel->text(), "王五");
}

TEST_F(CallScreenTest, RecentPaneReadsAPageThenMoreAsItScrolls) {
    // Every stored number differs, so each call is its own run and the page size counts calls
    // directly.
    constexpr int kCalls = CallRunPages::kDefaultPageSize * 2 + 20;
    const QStringList numbers = storeNumberedCalls(kCalls);
    RecentCallView pane(QRectF(0, 0, 320, 180));
    pane.resize(320, 180);
    pane.show();
    // Only the first page is read when the pane first shows.
    EXPECT_EQ(pane.zlcalls().size(), CallRunPages::kDefaultPageSize);
    // Capped at 100 turns so that a pane which stops reading fails at the assertion instead of
    // looping forever.
    for (int turns = 0; turns < 100 && pane.zlcalls().size() < kCalls; ++turns) {
        turnWheel(pane.tableView(), 20);
    }
    ASSERT_EQ(pane.zlcalls().size(), kCalls);
    // The numbers come back in the order the pane lists them, so the oldest call ends the last
    // run.
    EXPECT_EQ(pane.zlcalls().last().first().address, numbers.last());
}

// Read again far down the history (calls placed since), the pane keeps every run it had read
// and the row under the pointer where it was.
TEST_F(CallScreenTest, RecentPaneReadAgainKeepsItsRowsAndItsPlace) {
    // With two pages plus 20 calls, reaching row 80 means reading past the first page.
    const QStringList numbers = storeNumberedCalls(CallRunPages::kDefaultPageSize * 2 + 20);
    RecentCallView pane(QRectF(0, 0, 320, 180));
    pane.resize(320, 180);
    pane.show();
    ui::TableView* table = pane.tableView();
    constexpr int kTopRow = 80;
    // Scrolls one notch at a time until row 80 is read and its top has reached the top of the
    // visible area, giving up after 200 notches.
    for (int turns = 0;
         turns < 200 && (pane.zlcalls().size() <= kTopRow ||
                         table->rectForRow({0, kTopRow}).top() > table->contentOffset().y());
         ++turns)
        turnWheel(table, 1);
    const RowUnderPointer before = rowUnderPointer(table);
    ASSERT_GE(before.row, kTopRow);
    // The run count before re-reading, which must not shrink afterwards.
    const qsizetype rowsRead = pane.zlcalls().size();

    const QStringList placed = {"13900000000", "13900000001"};
    storeCalls(placed);
    pane.loadCallsData();

    QStringList shown;
    for (const QList<ZLCall>& run : pane.zlcalls())
        shown.append(run.first().address);
    EXPECT_GE(shown.size(), rowsRead + placed.size()) << "the runs read stay read";
    // The new calls lead, followed by the old runs in their order; a duplicated or skipped run
    // would break this prefix match.
    EXPECT_EQ(shown, (placed + numbers).mid(0, shown.size())) << "no run twice, none left out";
    const RowUnderPointer after = rowUnderPointer(table);
    auto* cell = qobject_cast<LatestCallCell*>(table->cellForRow({0, after.row}));
    ASSERT_TRUE(cell);
    // Before the reload no calls had been added, so row index before.row still indexes numbers
    // directly.
    EXPECT_EQ(cell->nameLabel->text(), numbers.value(before.row));
    // depth is how far into the row the pointer sits, so an equal depth means the list did not
    // shift by any part of a row.
    EXPECT_EQ(after.depth, before.depth);
}

// Read again at its top, the pane stays there: the calls placed since show first.
TEST_F(CallScreenTest, RecentPaneReadAgainAtItsTopShowsTheCallsPlacedSince) {
    const QStringList numbers = storeNumberedCalls(20);
    RecentCallView pane(QRectF(0, 0, 320, 180));
    pane.resize(320, 180);
    pane.show();
    ui::TableView* table = pane.tableView();
    // Scrolling down and back up returns the table to its resting top, where the offset equals
    // minus the top inset.
    turnWheel(table, 3);
    turnWheel(table, -3);
    ASSERT_EQ(table->contentOffset().y(), -table->contentInset().top);

    storeCalls({"13900000000"});
    pane.loadCallsData();

    EXPECT_EQ(table->contentOffset().y(), -table->contentInset().top);
    const auto top = table->indexPathForRowAtPoint(QPointF(160, table->contentInset().top + 1));
    ASSERT_TRUE(top);
    auto* cell = qobject_cast<LatestCallCell*>(table->cellForRow(*top));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "13900000000");
}

TEST_F(CallScreenTest, EmptyHistoryShowsTheTip) {
    RecentCallView pane(QRectF(0, 0, 320, 180));
    // Neither a show() nor a resize is needed for the empty state: the tip is visible as soon as
    // the pane is built.
    EXPECT_TRUE(pane.zlcalls().isEmpty());
    EXPECT_FALSE(pane.noCallsView()->isHidden());
}

TEST_F(CallScreenTest, CardStatesTimeAndSaving) {
    struct Case {
        int seconds;
        QString time;
        QString atHalf;
        QString atTwo;
    };
    // The saving counts started minutes, at 0.5 or 2.0 each: 59 s and 60 s make 1 minute, 61 s
    // makes 2, and 3725 s (62 min 5 s) makes 63, so 31.5 or 126.0.
    const Case cases[] = {{0, "00:00:00", "0.0", "0.0"},  {59, "00:00:59", "0.5", "2.0"},
                          {60, "00:01:00", "0.5", "2.0"}, {61, "00:01:01", "1.0", "4.0"},
                          {65, "00:01:05", "1.0", "4.0"}, {3725, "01:02:05", "31.5", "126.0"}};
    // Zero parts are left out: 60 s shows only minutes, and 0 s shows only the label's leading
    // words.
    const QStringList texts{"本次通话时长",       "本次通话时长59秒",   "本次通话时长1分",
                            "本次通话时长1分1秒", "本次通话时长1分5秒", "本次通话时长1时2分5秒"};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        for (const bool cheap : {true, false}) {
            // Flips the app flag that picks between the 0.5 and the 2.0 rate.
            harness.app().chinaMobile = cheap;
            // A fresh card for each pass, so no text carries over from the other rate.
            EndCallInfoView card;
            card.refreshTime(c.time);
            card.moneyToSave(c.seconds);
            const QString amount = cheap ? c.atHalf : c.atTwo;
            EXPECT_EQ(card.timeLabel()->text(), texts[i]);
            EXPECT_EQ(card.leng(), amount);
            EXPECT_EQ(card.priceLabel()->text(), "约为你节省 " + amount + "  元");
            ASSERT_EQ(card.priceLabel()->runs().size(), 1);
            // The leading words plus their space are 6 characters, so the red run starts right
            // after them and covers exactly the amount.
            EXPECT_EQ(card.priceLabel()->runs()[0].start, 6);
            EXPECT_EQ(card.priceLabel()->runs()[0].length, amount.size());
            EXPECT_EQ(card.priceLabel()->runs()[0].color, QColor(Qt::red));
            // The underline widens by 20 pt per character of the amount: "31.5" gives 80 pt.
            EXPECT_EQ(card.line()->frame(), QRectF(142, 22, 20.0 * amount.size(), 2));
        }
        ++i;
    }
}
