// SPDX-License-Identifier: GPL-3.0-or-later
// The recents tab's minutes: the header with its ring, failed fetches, the feature switch,
// the fetch after a call, the minutes pop-up and the daily gift.
#include "RecentsFixture.h"

#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "support/ui/Touch.h"

#include <QRegularExpression>

namespace {

// One header case: the fetched minutes, the text the header shows, its font size, the label's
// top-left, and the ring's fill ticks.
struct MinutesCase {
    QString minutes;
    QString shown;
    double fontSize;
    QPointF at; // the rolling label's place
    int ticks;  // ring ticks until it stops; 0: no ring
};

// gtest prints a failing case as "30 minutes" rather than as raw bytes.
void PrintTo(const MinutesCase& c, std::ostream* out) {
    *out << c.minutes.toStdString() << " minutes";
}

class RecentsMinutesTest : public RecentsTest, public ::testing::WithParamInterface<MinutesCase> {};

} // namespace

// With the switch on and a package scripted, opening home fetches; the header becomes the table's
// 320×190 header, and the app keeps the minutes and packageWith's expiry.
TEST_P(RecentsMinutesTest, TheHeaderShowsTheMinutesAndFillsTheRing) {
    const MinutesCase& c = GetParam();
    setUserPay(true);
    scriptMinutes(c.minutes);
    openHome();
    DKHeadView* header = screen->heaerdView();
    ASSERT_TRUE(header);
    EXPECT_EQ(screen->tableview()->tableHeaderView(), header);
    EXPECT_EQ(header->frame().size(), QSizeF(320, 190));
    EXPECT_EQ(screen->strMinute(), c.minutes);
    EXPECT_EQ(harness.app().getStrMinute(), c.minutes);
    EXPECT_EQ(harness.app().getStrExpireDate(), "2026-03-31");
    EXPECT_EQ(header->tickerLabel()->text(), c.shown);
    EXPECT_EQ(header->fontSize(), c.fontSize);
    EXPECT_EQ(header->tickerLabel()->frame().topLeft(), c.at);
    EXPECT_FALSE(header->isNotData());
    ASSERT_TRUE(screen->showButton());
    EXPECT_EQ(screen->showButton()->frame(), QRectF(84, 20, 152, 152));

    // openHome ran the timers for a while: count again from an empty ring.
    header->setProgress(0);
    // With "0" the ring never starts and its tint is fully transparent.
    if (c.ticks == 0) {
        EXPECT_FALSE(screen->ringFill().isRunning());
        EXPECT_EQ(header->progressTintColor().alpha(), 0);
        return;
    }
    // changeTime restarts the fill; the progress is zeroed again right after, so counting starts
    // from an empty ring.
    screen->changeTime();
    header->setProgress(0);
    int ticks = 0;
    // Counts 30 ms steps while the fill runs; the cap of 100 turns a fill that never stops into a
    // failure rather than a hang.
    while (screen->ringFill().isRunning() && ticks < 100) {
        harness.advance(30);
        ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
}

// 30 minutes take 25 ticks, 58 and 59 take 49, and 60 or more take 50. The font is 45 up to two
// digits, 35 for three and 30 for four, with the label moving down as it shrinks (y 60, 72, 75).
// 12345 shows "9999", and "0" sits at x 137 instead of 120.
INSTANTIATE_TEST_SUITE_P(Minutes, RecentsMinutesTest,
                         ::testing::Values(MinutesCase{"0", "0", 45, {137, 60}, 0},
                                           MinutesCase{"30", "30", 45, {120, 60}, 25},
                                           MinutesCase{"58", "58", 45, {120, 60}, 49},
                                           MinutesCase{"59", "59", 45, {120, 60}, 49},
                                           MinutesCase{"60", "60", 45, {120, 60}, 50},
                                           MinutesCase{"600", "600", 35, {120, 72}, 50},
                                           MinutesCase{"123", "123", 35, {120, 72}, 50},
                                           MinutesCase{"1234", "1234", 30, {115, 75}, 50},
                                           MinutesCase{"12345", "9999", 30, {115, 75}, 50}),
                         [](const auto& info) { return "m" + info.param.minutes.toStdString(); });

// Nothing is scripted here, so every fetch fails: with nothing kept, the header is in the no-data
// state with its refresh picture shown.
TEST_F(RecentsTest, AFailedFetchShowsTheKeptMinutesOrTheRefreshPicture) {
    setUserPay(true);
    openHome();
    DKHeadView* header = screen->heaerdView();
    EXPECT_TRUE(screen->strMinute().isNull());
    EXPECT_TRUE(header->isNotData());
    EXPECT_GT(header->refreshImg()->frame().height(), 0);
    ASSERT_TRUE(screen->showButton());

    // In the no-data state a tap on the show button fetches again and opens no pop-up.
    const int before = account.callCount("getPackageInfo");
    tap(screen->showButton());
    EXPECT_EQ(account.callCount("getPackageInfo"), before + 1) << "a tap fetches again";
    EXPECT_FALSE(screen->detailView());

    // The fetch still fails, so changeTime falls back to the app's kept minutes and expiry, and
    // the ring starts filling.
    harness.app().minute = "45";
    harness.app().expireDate = "2026-04-30";
    screen->changeTime();
    EXPECT_EQ(screen->strMinute(), "45");
    EXPECT_EQ(screen->strExpireDate(), "2026-04-30");
    EXPECT_FALSE(header->isNotData());
    EXPECT_EQ(header->tickerLabel()->text(), "45");
    EXPECT_TRUE(screen->ringFill().isRunning());
}

// With the switch off nothing is built and nothing is fetched. kSwitchGet with the switch on
// builds the header and fetches once, and repeating it changes nothing. Typing removes the header
// from the table, and clearing the input puts the same object back.
TEST_F(RecentsTest, TheSwitchMakesAndForgetsTheHeader) {
    openHome();
    EXPECT_FALSE(screen->heaerdView());
    EXPECT_EQ(account.callCount("getPackageInfo"), 0);

    setUserPay(true);
    harness.notifications().post(QStringLiteral("kSwitchGet"));
    QPointer<DKHeadView> header = screen->heaerdView();
    ASSERT_TRUE(header);
    EXPECT_TRUE(screen->hasHeaderView());
    EXPECT_EQ(screen->tableview()->tableHeaderView(), header);
    EXPECT_EQ(account.callCount("getPackageInfo"), 1);
    harness.notifications().post(QStringLiteral("kSwitchGet"));
    EXPECT_EQ(screen->heaerdView(), header);
    EXPECT_EQ(account.callCount("getPackageInfo"), 1);

    showPad();
    type("5");
    EXPECT_EQ(screen->tableview()->tableHeaderView(), nullptr);
    tap(screen->clearBtn());
    EXPECT_EQ(screen->tableview()->tableHeaderView(), header) << "the same header comes back";

    setUserPay(false);
    harness.notifications().post(QStringLiteral("kSwitchGet"));
    EXPECT_FALSE(screen->heaerdView());
    EXPECT_FALSE(screen->hasHeaderView());
    EXPECT_EQ(screen->tableview()->tableHeaderView(), nullptr);
    // The header goes through deferred deletion, so the QPointer only turns null after settling.
    harness.settle();
    EXPECT_FALSE(header);
}

// An ended call fetches 2500 ms after the "postTime" notification (not yet at 2400 ms) and only
// when its talk time is non-zero; this works with the switch off.
TEST_F(RecentsTest, AnEndedCallWithTalkTimeFetchesTwoAndAHalfSecondsLater) {
    openHome();
    scriptMinutes("12");
    const struct {
        QString talk;
        int fetches;
    } cases[] = {{"0", 0}, {"12", 1}};
    for (const auto& c : cases) {
        const int before = account.callCount("getPackageInfo");
        harness.notifications().post(QStringLiteral("postTime"), c.talk);
        EXPECT_TRUE(screen->isEndCall());
        harness.advance(2400);
        EXPECT_EQ(account.callCount("getPackageInfo"), before);
        harness.advance(100);
        EXPECT_EQ(account.callCount("getPackageInfo"), before + c.fetches) << c.talk.toStdString();
    }
    EXPECT_EQ(screen->strMinute(), "12") << "with the switch off the minutes come this way";
}

// The pop-up locks the tab bar ("Notselected") and hangs from the tab controller's view. It drops
// in past its resting y of 60 (90, 30, 75, 45, then 60). The gain button pushes the rate screen
// with the tab bar hidden, slides the pop-up to -568 and unlocks the bar.
TEST_F(RecentsTest, TheMinutesPopUpDropsInAndLeadsToTheEarnScreen) {
    setUserPay(true);
    scriptMinutes("30");
    openHome();
    harness.app().calls.clear();
    tap(screen->showButton());
    EXPECT_TRUE(harness.analytics().events().contains("event recentCalls/clickDuration"));
    EXPECT_EQ(harness.app().calls.value(0), "Notselected");
    DetailsTimeView* popup = screen->detailView();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->parentWidget(), tabs->view());
    EXPECT_EQ(popup->freeLabel()->text(), "剩余通话时长: 30分钟");
    // Half way through each 0.3 s step the frame holds that step's goal.
    harness.advance(150);
    for (const double y : {90, 30, 75, 45, 60}) {
        EXPECT_EQ(popup->frame().y(), y);
        harness.advance(300);
    }
    EXPECT_EQ(popup->frame().y(), 60);
    EXPECT_EQ(appCalls("Canselected").size(), 0) << "the bar stays locked under the pop-up";

    tap(popup->gainButton());
    harness.settle();
    EXPECT_TRUE(qobject_cast<PhoneRateViewController*>(nav()->topViewController()));
    EXPECT_FALSE(tabs->isTabBarShown());
    EXPECT_EQ(popup->frame().y(), -568);
    // Entries ending in "selected" are the lock and unlock calls in order; the last one must be
    // the unlock.
    const QStringList locks = harness.app().calls.filter(QRegularExpression("selected$"));
    EXPECT_EQ(locks.value(locks.size() - 1), "Canselected") << "closing the pop-up unlocks the bar";
}

// The close button unlocks the bar only when the pop-up goes; the pad's bar step before it
// does not.
TEST_F(RecentsTest, TheMinutesPopUpKeepsTheTabBarLockedUntilItCloses) {
    // The bar stays locked for the two seconds the pop-up is up; its close unlocks it once within
    // 300 ms, and reopening locks it again with no second unlock.
    setUserPay(true);
    scriptMinutes("30");
    openHome();
    harness.app().calls.clear();
    tap(screen->showButton());
    harness.advance(2000);
    EXPECT_EQ(appCalls("Notselected").size(), 1);
    EXPECT_EQ(appCalls("Canselected").size(), 0);
    tap(screen->detailView()->closeButton());
    harness.advance(300);
    EXPECT_EQ(appCalls("Canselected").size(), 1);
    EXPECT_EQ(screen->detailView()->frame().y(), -568);
    // Opened again, it locks again until its next close.
    tap(screen->showButton());
    harness.advance(2000);
    EXPECT_EQ(appCalls("Notselected").size(), 2);
    EXPECT_EQ(appCalls("Canselected").size(), 1);
}

// The gift view exists with the switch off, but "firstTimeLogin" shows it only with the switch on.
// Its button hides it and leaves a "+ 20" label as a direct child of the tab controller's view.
TEST_F(RecentsTest, TheDailyGiftShowsOnlyWithTheSwitchOn) {
    openHome();
    EverydayGiveView* gift = screen->dayView();
    ASSERT_TRUE(gift);
    harness.notifications().post(QStringLiteral("firstTimeLogin"));
    EXPECT_FALSE(gift->isVisible());

    setUserPay(true);
    harness.notifications().post(QStringLiteral("firstTimeLogin"));
    EXPECT_TRUE(gift->isVisible());
    EXPECT_EQ(gift->parentWidget(), tabs->view());
    tap(gift->addButton());
    EXPECT_FALSE(gift->isVisible());
    const auto floats = tabs->view()->findChildren<ui::Label*>(Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(std::any_of(floats.begin(), floats.end(),
                            [](const ui::Label* l) { return l->text() == "+ 20"; }));
}

// The gift covers the whole screen: the keyboard reaches its button only, as a finger does.
TEST_F(RecentsTest, TabReachesOnlyTheDailyGiftWhileItCoversTheScreen) {
    // Three Tabs forward and three backward each keep focus on the gift's button, and Space
    // presses it, hiding the gift.
    openHome();
    setUserPay(true);
    harness.notifications().post(QStringLiteral("firstTimeLogin"));
    EverydayGiveView* gift = screen->dayView();
    ASSERT_TRUE(gift->isVisible());
    for (const Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (int i = 0; i < 3; ++i) {
            clickKey(Qt::Key_Tab, direction);
            EXPECT_EQ(harness.window().focusWidget(), gift->addButton()) << i;
        }
    }
    clickKey(Qt::Key_Space);
    EXPECT_FALSE(gift->isVisible());
}
