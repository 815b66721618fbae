// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/GiftFloat.h"
#include "support/ui/ScreenHarness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(GiftFloatTest, RisesTurningOpaqueThenFadesAndIsGone) {
    ScreenHarness harness;
    ui::View parent(QRectF(0, 0, 320, 568), &harness.window());
    QPointer<ui::Label> box = GiftFloat::show(&parent);
    EXPECT_EQ(box->presentedFrame(), QRectF(110, 568, 91, 62));
    EXPECT_EQ(box->presentedAlpha(), 0);
    EXPECT_EQ(box->text(), "+ 20");
    EXPECT_EQ(box->textColor(), QColor(255, 162, 0));
    harness.advance(1500);
    EXPECT_EQ(box->presentedFrame(), QRectF(110, 268, 91, 62));
    EXPECT_EQ(box->presentedAlpha(), 1);
    harness.advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

} // namespace
