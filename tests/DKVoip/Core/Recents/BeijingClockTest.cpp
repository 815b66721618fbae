// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with the process in New York's time zone: the title must still show China's time.
#include "DKVoip/Core/Recents/BeijingClock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

TEST(BeijingClockTest, ChinaTimeOnTheTwelveHourDialWhateverTheLocalZone) {
    ASSERT_EQ(QDateTime::currentDateTime().timeZone().id(), "America/New_York");
    const struct {
        const char* utc;
        const char* title;
    } cases[] = {
        {"2014-05-01T06:30:00Z", "北京时间 2014-05-01 02:30"}, // 14:30 in China
        {"2014-05-01T04:00:00Z", "北京时间 2014-05-01 12:00"}, // noon
        {"2014-04-30T16:05:00Z", "北京时间 2014-05-01 12:05"}, // just after midnight
        {"2014-04-30T15:59:00Z", "北京时间 2014-04-30 11:59"},
        {"2014-12-31T17:07:00Z", "北京时间 2015-01-01 01:07"}, // New York is still in 2014
    };
    for (const auto& c : cases) {
        const QDateTime local =
            QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate).toLocalTime();
        EXPECT_EQ(BeijingClock::title(local), QString::fromUtf8(c.title)) << c.utc;
    }
}

} // namespace
