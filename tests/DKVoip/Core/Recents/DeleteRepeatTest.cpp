// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DeleteRepeat.h"
#include "support/ui/ScreenHarness.h"

#include <gtest/gtest.h>

namespace {

class DeleteRepeatTest : public ::testing::Test {
protected:
    ScreenHarness harness;
    QString number = "13800138000";
    int emptied = 0;
    DeleteRepeat repeat{[this] { return number; }, [this](const QString& n) { number = n; },
                        [this] { ++emptied; }};
};

// Held over eleven digits: one goes at once, one more each 0.2 s, the rest at 1.0 s.
TEST_F(DeleteRepeatTest, HeldOverElevenDigits) {
    const struct {
        qint64 at;
        const char* left;
    } timeline[] = {{0, "1380013800"}, {200, "138001380"}, {400, "13800138"}, {600, "1380013"},
                    {800, "138001"},   {1000, ""},         {1200, ""}};
    qint64 now = 0;
    repeat.start();
    for (const auto& step : timeline) {
        harness.scheduler().advance(step.at - now);
        now = step.at;
        EXPECT_EQ(number, step.left) << step.at;
        EXPECT_FALSE(number.isNull());
    }
    EXPECT_FALSE(repeat.isRunning()); // the 1.2 s tick found it empty
    EXPECT_EQ(emptied, 1);
    harness.scheduler().advance(1000);
    EXPECT_EQ(emptied, 1);
}

TEST_F(DeleteRepeatTest, ReleasedAtHalfASecondOrFromAShortNumber) {
    repeat.start();
    harness.scheduler().advance(500);
    repeat.stopTimer();
    harness.scheduler().advance(1000);
    EXPECT_EQ(number, "13800138");
    EXPECT_EQ(repeat.deletedChar(), 3);

    // A new press counts afresh; two digits are gone by 0.2 s and the 0.4 s tick stops it.
    number = "12";
    repeat.start();
    EXPECT_EQ(repeat.deletedChar(), 1);
    harness.scheduler().advance(200);
    EXPECT_EQ(number, "");
    EXPECT_TRUE(repeat.isRunning());
    harness.scheduler().advance(200);
    EXPECT_FALSE(repeat.isRunning());
    EXPECT_EQ(emptied, 1);
}

} // namespace
