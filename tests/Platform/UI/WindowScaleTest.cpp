// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/WindowScale.h"
#include "Platform/Foundation/UserDefaults.h"
#include "support/TempUserDefaults.h"

#include <gtest/gtest.h>

using ui::WindowScale;

namespace {

TEST(WindowScaleTest, ThreeQuartersOfTheScreenInHalfStepsNeverTallerThanIt) {
    // Expected scale: 0.75 × screen height / 568, taken to the nearest half step and never below
    // 1. For example, 1040 gives 1.37 and so 1.5.
    const struct {
        double screenHeight;
        double scale;
    } cases[] = {
        {0, 1},      // no screen known
        {600, 1},    // the offscreen screen: smaller than 1 is never chosen
        {768, 1},    // 0.75 * 768 / 568 = 1.01
        {1040, 1.5}, // a 1080-line screen less its panel: 1.37
        {1200, 1.5}, // 1.58
        {1400, 2},   // 1.85
        {2100, 3},   // 2.77
        {800, 1},    // 1.06
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowScale::forScreen(c.screenHeight, 568), c.scale) << c.screenHeight;
    // Rounding up never makes the window taller than the screen.
    EXPECT_LE(WindowScale::forScreen(700, 480) * 480, 700);
}

TEST(WindowScaleTest, TheEnvironmentThenTheSettingDecide) {
    // Keeps the settings written in this test apart from other settings.
    TempUserDefaults defaults;
    char name[] = "dkvoip";
    char* argv[] = {name, nullptr};
    qputenv("QT_SCALE_FACTOR", "3");
    platform::UserDefaults::shared().setValue(QStringLiteral("Window/Scale"), 2.5);
    // When QT_SCALE_FACTOR is set it takes priority, and choose returns no value even though a
    // setting exists.
    EXPECT_EQ(WindowScale::choose(1, argv), std::nullopt) << "Qt applies the variable itself";
    qunsetenv("QT_SCALE_FACTOR");
    // With the variable gone, the stored setting of 2.5 decides.
    EXPECT_EQ(WindowScale::choose(1, argv), 2.5);
    // Writes the chosen scale into QT_SCALE_FACTOR, so it takes effect only when called before the
    // application is created.
    EXPECT_TRUE(WindowScale::applyBeforeApplication(1, argv));
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), "2.5");
    qunsetenv("QT_SCALE_FACTOR");
    // A setting of 0 does not become the scale; the choice falls back to fitting the screen.
    platform::UserDefaults::shared().setValue(QStringLiteral("Window/Scale"), 0);
    EXPECT_EQ(WindowScale::choose(1, argv), 1.0) << "offscreen: no screen to fit";
    // With only the fallback of 1.0, nothing is written and false is returned.
    EXPECT_FALSE(WindowScale::applyBeforeApplication(1, argv));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
}

} // namespace
