// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "DKVoip/Public/Popups/DKAlertView.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Both calls pass the same alert, and only the later block hears the tap. 确定, the first title
// after the cancel title, arrives as index 1.
TEST(AlertViewBlockTest, TheBlockGetsTheIndexAndReplacesAnEarlierOne) {
    ScreenHarness harness;
    QList<int> first, second;
    auto* alert = new AlertView("提示", "m", QString("取消"), {"确定"});
    showAlertViewWithCompleteBlock(alert, [&](int i) { first << i; });
    showAlertViewWithCompleteBlock(alert, [&](int i) { second << i; });
    EXPECT_TRUE(tapAlertButton("确定"));
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, QList<int>({1}));
}

// A null block is accepted: the alert is still listed as visible, and tapping its only button
// closes it.
TEST(AlertViewBlockTest, WithoutABlockTheAlertStillShowsAndOnlyCloses) {
    ScreenHarness harness;
    auto* alert = new AlertView("提示", "m", QString("好"), {});
    showAlertViewWithCompleteBlock(alert, nullptr);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    EXPECT_TRUE(tapButtonTitled("好"));
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

TEST(DKAlertViewTest, ShowsAndCallsItsBlockOnTapOnly) {
    ScreenHarness harness;
    QList<int> taps;
    // ashowWithTitle returns null and shows nothing; only showWithTitle puts an alert on screen.
    EXPECT_EQ(DKAlertView::ashowWithTitle("t", "m", "取消", "确定", [&](int i) { taps << i; }),
              nullptr);
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    DKAlertView* alert =
        DKAlertView::showWithTitle("t", "m", "取消", "确定", [&](int i) { taps << i; });
    ASSERT_NE(alert, nullptr);
    // Dismissing from code closes the alert without calling the block, so taps stays empty.
    alert->dismiss();
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    DKAlertView::showWithTitle("t", "m", "取消", "确定", [&](int i) { taps << i; });
    // 确定 follows the cancel button, so the block gets 1.
    tapAlertButton("确定");
    EXPECT_EQ(taps, QList<int>({1}));
}

} // namespace
