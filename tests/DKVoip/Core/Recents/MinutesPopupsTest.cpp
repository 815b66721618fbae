// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DetailsTimeView.h"
#include "DKVoip/Core/Recents/EverydayGiveView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <gtest/gtest.h>

namespace {

// Each delegate callback appends one word to log, so a test can check which of the two views'
// callbacks fired and how many times.
class PopupLog : public QObject, public DetailsTimeViewDelegate, public EverydayGiveViewDelegate {
public:
    void pushPhoneRateCtl() override { log << "push"; }
    void sureToAdd() override { log << "add"; }
    QStringList log;
};

// The frames that move with the screen's height, in the panel's coordinates.
struct ScreenCase {
    // The screen size the harness simulates for this case.
    ui::Screen screen;
    // The panel's frame followed by its children's frames; firstRow is the row tagged 100.
    QRectF panel, tips, freeLabel, firstRow, more, gain;
};

class DetailsTimeViewLayoutTest : public ::testing::TestWithParam<ScreenCase> {};

// The view is as tall as the simulated screen, and freeTime fills the minutes label before any
// frame is read, so the layout is checked with text present.
TEST_P(DetailsTimeViewLayoutTest, PanelRowsAndButtonFollowTheScreenHeight) {
    const ScreenCase& c = GetParam();
    ScreenHarness harness(c.screen);
    DetailsTimeView view(QRectF(0, 60, 320, ui::screenSize().height()), &harness.window());
    view.freeTime("30", "2014-05-31");
    EXPECT_EQ(view.panel()->frame(), c.panel);
    EXPECT_EQ(view.panel()->cornerRadius(), 5);
    // The tips picture is taken to be the panel's first direct image child.
    const QList<ui::ImageView*> images =
        view.panel()->findChildren<ui::ImageView*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(images.isEmpty());
    EXPECT_EQ(images.front()->frame(), c.tips);
    EXPECT_EQ(view.freeLabel()->frame(), c.freeLabel);
    EXPECT_EQ(view.panel()->viewWithTag(100)->frame(), c.firstRow);
    // The row tagged 101 sits 21 points below the row tagged 100, with the same x and width.
    EXPECT_EQ(view.panel()->viewWithTag(101)->frame(), c.firstRow.translated(0, 21));
    EXPECT_EQ(view.gainButton()->frame(), c.gain);
    // The close button's frame is the same on both screens and starts 5 points above the panel's
    // top.
    EXPECT_EQ(view.closeButton()->frame(), QRectF(273, -5, 52, 52));
    // This label has no accessor, so it is found by its exact text, spaces included.
    bool moreFound = false;
    for (ui::Label* l : view.panel()->findChildren<ui::Label*>())
        if (l->text() == QStringLiteral("时间不够用？点击        获取更多时长")) {
            EXPECT_EQ(l->frame(), c.more);
            moreFound = true;
        }
    EXPECT_TRUE(moreFound);
}

// The Short panel is 45 points lower than the Tall one (345 against 390), and the minutes label,
// the first row, the "more" label and the button each move up by the same 45 points (200 to 155,
// 259 to 214, 300 to 255, 330 to 285); the tips picture shrinks from 249×175 to 211×148.
INSTANTIATE_TEST_SUITE_P(
    Screens, DetailsTimeViewLayoutTest,
    ::testing::Values(ScreenCase{ui::Screen::Tall, QRectF(20, 20, 280, 390),
                                 QRectF(10, 20, 249, 175), QRectF(15, 200, 240, 70),
                                 QRectF(30, 259, 200, 21), QRectF(15, 300, 240, 21),
                                 QRectF(41, 330, 188, 41)},
                      ScreenCase{ui::Screen::Short, QRectF(20, 20, 280, 345),
                                 QRectF(27.5, 10, 211, 148), QRectF(15, 155, 240, 70),
                                 QRectF(30, 214, 200, 21), QRectF(15, 255, 240, 21),
                                 QRectF(41, 285, 188, 41)}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) {
        // Names each instance after its screen, so failures read Screens/…/Tall or Short.
        return std::string(info.param.screen == ui::Screen::Tall ? "Tall" : "Short");
    });

// A positive count puts the number in one styled run (orange, 30 px) inside 15 px text; "0"
// replaces the text with the used-up notice in the same label object and drops the run.
TEST(DetailsTimeViewTest, MinutesTextOrTheUsedUpNoticeInOneLabel) {
    ScreenHarness harness;
    DetailsTimeView view(QRectF(0, 60, 320, 568), &harness.window());
    view.freeTime("123", "");
    ui::Label* label = view.freeLabel();
    EXPECT_EQ(label->text(), "剩余通话时长: 123分钟");
    ASSERT_EQ(label->runs().size(), 1);
    const ui::TextRun run = label->runs().front();
    EXPECT_EQ(label->text().mid(run.start, run.length), "123");
    EXPECT_EQ(run.color, QColor(255, 162, 0));
    EXPECT_EQ(run.font->pixelSize(), 30);
    EXPECT_EQ(label->font().pixelSize(), 15);

    view.freeTime("0", "");
    EXPECT_EQ(view.freeLabel(), label);
    EXPECT_EQ(label->text(), "本月通话时长已用完，您可在“设置-免费获取通话时长”获取赠送");
    EXPECT_TRUE(label->runs().isEmpty());
}

// Closing slides the view up to y -568 with a height of 400 and calls no delegate method; the gain
// button calls pushPhoneRateCtl once and then slides the view away the same way.
TEST(DetailsTimeViewTest, CloseSlidesItAwayAndTheButtonAlsoAsksForTheEarnScreen) {
    ScreenHarness harness;
    PopupLog delegate;
    DetailsTimeView view(QRectF(0, 60, 320, 568), &harness.window());
    view.setDelegate(&delegate);
    view.show();
    tap(view.closeButton());
    harness.settle();
    EXPECT_EQ(view.frame(), QRectF(0, -568, 320, 400));
    EXPECT_TRUE(delegate.log.isEmpty());

    // The frame is put back first so that the second slide-away can be seen.
    view.setFrame(QRectF(0, 60, 320, 568));
    tap(view.gainButton());
    EXPECT_EQ(delegate.log, QStringList({"push"}));
    harness.settle();
    EXPECT_EQ(view.frame(), QRectF(0, -568, 320, 400));
}

// The gift view starts hidden; its button hides it and calls sureToAdd once; the panel and button
// frames are fixed for a 320×568 view.
TEST(EverydayGiveViewTest, HiddenUntilShownAndTheButtonHidesItAndTellsTheDelegate) {
    ScreenHarness harness;
    PopupLog delegate;
    EverydayGiveView gift(QRectF(0, 0, 320, 568), &harness.window());
    gift.setDelegate(&delegate);
    EXPECT_TRUE(gift.isHidden());
    EXPECT_EQ(gift.panel()->frame(), QRectF(20, 100, 280, 310));
    EXPECT_EQ(gift.addButton()->frame(), QRectF(43, 248, 188, 41));
    EXPECT_EQ(gift.addButton()->title(), "果断收走");
    EXPECT_EQ(gift.addButton()->backgroundColor(), QColor(62, 128, 215));
    gift.show();
    tap(gift.addButton());
    EXPECT_TRUE(gift.isHidden());
    EXPECT_EQ(delegate.log, QStringList({"add"}));
    // The named pictures the pop-ups use must all resolve in the image store.
    for (const char* name : {"loginAddTime", "user_tips", "downBtn", "close"})
        EXPECT_TRUE(ui::Images::exists(name)) << name;
}

} // namespace
