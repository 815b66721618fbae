// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Hints/HintMessageView.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// After the second call the first view holds no hint label and the second holds one, and shared()
// reads back the second call's text and frame.
TEST(HintMessageViewTest, OneLabelFollowsTheLatestHintAndOutlivesItsView) {
    ScreenHarness harness;
    auto* first = new View(QRectF(0, 0, 320, 100), &harness.window());
    auto* second = new View(QRectF(0, 100, 320, 100), &harness.window());
    HintMessageView::showMessage("号码有误", first, QRectF(10, 10, 300, 20));
    HintMessageView::showMessage("密码有误", second, QRectF(10, 50, 300, 20));
    EXPECT_EQ(first->findChildren<HintMessageView*>().size(), 0);
    ASSERT_EQ(second->findChildren<HintMessageView*>().size(), 1);
    HintMessageView* hint = HintMessageView::shared();
    EXPECT_EQ(hint->text(), "密码有误");
    EXPECT_EQ(hint->frame(), QRectF(10, 50, 300, 20));
    // showMessage sets the style itself, red at alpha 0.7 with a 14-pixel font, since the test
    // passes only text, view and frame.
    EXPECT_EQ(hint->textColor(), QColor::fromRgbF(1, 0, 0, 0.7));
    EXPECT_EQ(hint->font().pixelSize(), 14);
    delete second; // the label goes with its view
    // Once the label's view is deleted, shared() reads null instead of handing back the deleted
    // label.
    EXPECT_EQ(HintMessageView::shared(), nullptr);
    // With shared() null, showMessage builds a label again under the view it is given.
    HintMessageView::showMessage("again", first, QRectF(0, 0, 100, 20));
    ASSERT_NE(HintMessageView::shared(), nullptr);
    EXPECT_EQ(HintMessageView::shared()->superview(), first);
}

} // namespace
