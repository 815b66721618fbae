// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DKHeadView.h"
#include "DKVoip/Core/Recents/RingFill.h"
#include "Platform/UI/Images.h"
#include "support/ui/ScreenHarness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Tests of the recents header. A parameterised test checks, for each minutes string, the rolling
// label's text, font and frame, the ring's target fill, and how many 30 ms RingFill ticks it takes
// to reach that target. Further tests check when the rolling label is replaced, the busy and
// no-data views, and that a new fill replaces a running one. Each test builds a DKHeadView on a
// ScreenHarness window and moves time only through the harness scheduler, so fills advance only
// when the test advances.
struct MinutesCase {
    QString minutes;
    QString shown;
    double fontSize;
    QPointF at;
    // The ring fraction that RingFill must reach before it stops.
    float target;
    int ticks; // ring ticks until the fill stops
};

class DKHeadViewMinutesTest : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(DKHeadViewMinutesTest, TextPlacementAndRingFill) {
    const MinutesCase& c = GetParam();
    ScreenHarness harness;
    DKHeadView head(QRectF(0, 10, 320, 190), &harness.window());
    head.refreshTime(c.minutes, false);
    ui::TickerLabel* ticker = head.tickerLabel();
    EXPECT_EQ(ticker->text(), c.shown);
    EXPECT_EQ(ticker->font().pixelSize(), int(c.fontSize));
    EXPECT_TRUE(ticker->font().bold());
    // In every row the character width is the font size less 13, for example 45 gives 32.
    EXPECT_EQ(ticker->characterWidth(), c.fontSize - 13);
    EXPECT_EQ(ticker->frame().topLeft(), c.at);
    EXPECT_EQ(ticker->frame().height(), 40);
    // leng follows the shown text, so "12345" capped to "9999" gives 4.
    EXPECT_EQ(head.leng(), c.shown.size());
    // Zero minutes makes the ring colour fully transparent.
    EXPECT_EQ(head.progressTintColor().alpha(), c.minutes == "0" ? 0 : 255);

    EXPECT_FLOAT_EQ(RingFill::target(c.minutes), c.target);
    RingFill fill;
    fill.start(&head, c.minutes, 30);
    // One tick short of c.ticks the fill still runs, and the next 30 ms stops it. For "30" that is
    // 24 ticks (720 ms) running, then a stop at the 25th with progress 0.5.
    harness.scheduler().advance(30 * (c.ticks - 1));
    EXPECT_TRUE(fill.isRunning());
    harness.scheduler().advance(30);
    EXPECT_FALSE(fill.isRunning());
    EXPECT_GE(head.progress(), c.target);
    harness.scheduler().advance(300);
    // Each tick adds 0.02, so stopping after c.ticks leaves c.ticks × 0.02. For "59", 49 ticks
    // give 0.98, past its 0.96 target; the extra 300 ms shows no further growth.
    EXPECT_NEAR(head.progress(), c.ticks * 0.02, 1e-5); // it stopped there
}

INSTANTIATE_TEST_SUITE_P(Minutes, DKHeadViewMinutesTest,
                         ::testing::Values(MinutesCase{"0", "0", 45, {137, 60}, 0.0f, 1},
                                           MinutesCase{"30", "30", 45, {120, 60}, 0.5f, 25},
                                           MinutesCase{"58", "58", 45, {120, 60}, 0.97f, 49},
                                           MinutesCase{"59", "59", 45, {120, 60}, 0.96f, 49},
                                           MinutesCase{"60", "60", 45, {120, 60}, 0.98f, 50},
                                           MinutesCase{"600", "600", 35, {120, 72}, 0.98f, 50},
                                           MinutesCase{"123", "123", 35, {120, 72}, 0.98f, 50},
                                           MinutesCase{"1234", "1234", 30, {115, 75}, 0.98f, 50},
                                           MinutesCase{"12345", "9999", 30, {115, 75}, 0.98f, 50}),
                         [](const ::testing::TestParamInfo<MinutesCase>& info) {
                             // gtest needs each parameter name to be unique and made of letters,
                             // digits or underscores, so each name is the minutes string after an
                             // "m", such as m12345.
                             return "m" + info.param.minutes.toStdString();
                         });

TEST(DKHeadViewTest, ANewRollingLabelOnlyWhenTheLengthChangesAfterACall) {
    ScreenHarness harness;
    DKHeadView head(QRectF(0, 10, 320, 190), &harness.window());
    QPointer<ui::TickerLabel> first = head.tickerLabel();
    head.refreshTime("30", false);
    // Before any call the label is reused even when the length changes.
    head.refreshTime("300", false); // no call yet: the same label rolls
    EXPECT_EQ(head.tickerLabel(), first);
    head.refreshTime("299", true); // same length
    EXPECT_EQ(head.tickerLabel(), first);
    // After a call, only a change in length replaces the label; 299 to 29 does, 300 to 299 did
    // not.
    head.refreshTime("29", true);
    EXPECT_NE(head.tickerLabel(), first);
    EXPECT_EQ(head.tickerLabel()->text(), "29");
    // The replaced label is deleted later, so deferred deletes are run before checking that it is
    // gone and that one ticker remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(head.findChildren<ui::TickerLabel*>().size(), 1);
}

TEST(DKHeadViewTest, BusyAndNoDataStates) {
    ScreenHarness harness;
    DKHeadView head(QRectF(0, 10, 320, 190), &harness.window());
    const QSizeF refresh = ui::Images::sizeOf("refresh");
    ASSERT_FALSE(refresh.isEmpty());
    EXPECT_EQ(head.noneLabel()->text(), "__ __");
    // With no refresh, the no-data label starts with zero height.
    EXPECT_EQ(head.noneLabel()->frame(), QRectF(140, 80, 90, 0));

    head.refreshStart();
    EXPECT_TRUE(head.indicator()->isAnimating());
    EXPECT_EQ(head.noneLabel()->frame().height(), 20);
    EXPECT_EQ(head.refreshImg()->frame().height(), 0);

    head.setIsNotData(true);
    head.refreshStop();
    EXPECT_FALSE(head.indicator()->isAnimating());
    EXPECT_EQ(head.noneLabel()->frame().height(), 0);
    // With no data, stopping the refresh hides the no-data label and shows the refresh image at
    // (148, 60) at its own image size.
    EXPECT_EQ(head.refreshImg()->frame(), QRectF(QPointF(148, 60), refresh));

    head.refreshStart();
    head.setIsNotData(false);
    head.refreshStop();
    EXPECT_EQ(head.refreshImg()->frame().height(), 0);
    // No image name was asked for without being found.
    EXPECT_TRUE(ui::Images::takeMissingNames().isEmpty());
}

// A new fill replaces the running one; a fill whose header is gone stops by itself.
TEST(RingFillTest, OneFillAtATime) {
    ScreenHarness harness;
    auto head = std::make_unique<DKHeadView>(QRectF(0, 10, 320, 190), &harness.window());
    RingFill fill;
    fill.start(head.get(), "60", 10);
    harness.scheduler().advance(100);
    fill.start(head.get(), "60", 30);
    // Starting again replaces the 10 ms fill: only the new fill's task is pending.
    EXPECT_EQ(harness.scheduler().pendingCount(), 1);
    const float before = head->progress();
    harness.scheduler().advance(30);
    // One 30 ms tick of the new fill adds exactly 0.02.
    EXPECT_FLOAT_EQ(head->progress(), before + 0.02f);
    // Destroying the header makes the fill stop at its next tick.
    head.reset();
    harness.scheduler().advance(30);
    EXPECT_FALSE(fill.isRunning());
}

} // namespace
