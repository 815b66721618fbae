// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/PubAnimation/PubAnimation.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

TEST(PubAnimationTest, ShakeSwingsAroundTheCurrentTranslation) {
    ScreenHarness harness;
    View view(QRectF(0, 0, 100, 40), &harness.window());
    view.setTranslation(QPointF(10, 0));
    PubAnimation::shakeAnimation(&view);
    // Key frames add +15, -10, +10, -5, +5 and 0 to the view's own translation of 10, which gives
    // 25, 0, 20, 5, 15, 10.
    const double expected[] = {10, 25, 0, 20, 5, 15, 10};
    // 500 ms in six segments of about 83.3 ms. Each step advances the rounded distance to the next
    // key frame, 83, 84, 83, ..., so the clock never drifts a full millisecond.
    const double segment = 500.0 / 6;
    double at = 0;
    for (int i = 0; i < 7; ++i) {
        const double due = i * segment;
        harness.advance(qint64(std::lround(due - at)));
        at += std::lround(due - at);
        // The last key frame falls when the animation ends, and the checks after the loop cover
        // it.
        if (i < 6) {
            EXPECT_NEAR(view.presentedTranslation().x(), expected[i], 1.0) << "key frame " << i;
        }
    }
    harness.advance(20);
    EXPECT_EQ(view.presentedTranslation().x(), 10);
    // Both the presented and the model position end at 10, so the shake leaves no offset behind.
    EXPECT_EQ(view.geometry().x(), 10);
}

TEST(PubAnimationTest, ASecondShakeRunsAlongsideTheFirst) {
    ScreenHarness harness;
    View view(QRectF(0, 0, 100, 40), &harness.window());
    PubAnimation::shakeAnimation(&view);
    harness.advance(250);
    PubAnimation::shakeAnimation(&view); // the later one shows while both run
    harness.advance(83);
    // At 333 ms the first shake is 333 ms in and the second 83 ms in, and the second's first swing
    // of +15 is the one shown.
    EXPECT_NEAR(view.presentedTranslation().x(), 15, 1.0);
    harness.advance(300); // the first has ended, the second still runs
    EXPECT_NE(view.presentedTranslation().x(), 0);
    harness.advance(200);
    // At 833 ms the second shake, begun at 250 ms, ended at 750 ms, so the view rests at 0.
    EXPECT_EQ(view.presentedTranslation().x(), 0);
}

TEST(PubAnimationTest, OverturnGivesAnOpaqueBackground) {
    ScreenHarness harness;
    View view(QRectF(0, 0, 100, 40), &harness.window());
    int done = 0;
    PubAnimation::overturnAnimation({&view}, [&](bool) { ++done; });
    // The background is opaque at once, before any time passes. The completion block runs exactly
    // once by 600 ms.
    EXPECT_EQ(view.backgroundColor().alpha(), 255);
    harness.advance(600);
    EXPECT_EQ(done, 1);
}

} // namespace
