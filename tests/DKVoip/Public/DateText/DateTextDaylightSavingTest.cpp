// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with TZ=Europe/Berlin, now 2024-04-01 00:30, the night after clocks went forward: the
// day before had 23 hours, so "now minus 86,400 s" lands on 30 March.
#include "DKVoip/Public/DateText/DateText.h"

#include "Platform/Foundation/Shared.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

TEST(DateTextDaylightSaving, YesterdayIsWholeDaysOfSecondsBack) {
    ASSERT_EQ(qgetenv("TZ"), "Europe/Berlin");
    FakeClock clock;
    clock.setNowMs(at("2024-04-01T00:30:00").toMSecsSinceEpoch());
    platform::ScopedShared<platform::Clock> useClock(clock);

    // 31 March is the calendar's yesterday, but not 86,400 s back.
    EXPECT_EQ(DateText::dateToStringFriendCircle(at("2024-03-31T10:00:00")),
              QStringLiteral("3-31"));
    EXPECT_EQ(DateText::dateToStringFriendCircle(at("2024-03-30T20:00:00")),
              QStringLiteral("昨天 20:00"));
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-03-31T10:00:00")),
              QStringLiteral("2024-3-31"));
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-03-30T10:00:00")), QStringLiteral("昨天"));
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-03-29T23:45:00")), QStringLiteral("前天"));
}

} // namespace
