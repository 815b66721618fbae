// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with TZ=Asia/Shanghai (no daylight saving), now 2024-03-07 14:00.
#include "VuDOZAD/VoIPUtil.h"

#include "Platform/Foundation/Shared.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

class VoIPUtilDate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(qgetenv("TZ"), "Asia/Shanghai");
        clock.setNowMs(at("2024-03-07T14:00:00").toMSecsSinceEpoch());
    }
    FakeClock clock;
    platform::ScopedShared<platform::Clock> useClock{clock};
};

TEST_F(VoIPUtilDate, GetShowTime) {
    const struct {
        const char* date;
        QString day;
    } cases[] = {
        {"2024-03-07T09:30:00", "今天"},       // under a day, same day of the month
        {"2024-03-06T20:00:00", "昨天"},       // under a day, another day of the month
        {"2024-03-06T10:00:00", "昨天"},       // 1 to 2 days, today's day = its day + 1
        {"2024-03-05T20:00:00", "2024-03-05"}, // 1 to 2 days, two days of the month apart
        {"2024-03-01T10:00:00", "2024-03-01"}, // two days or more
        {"2024-03-07T14:05:00", "今天"},       // in the future
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoIPUtil::getShowTime(at(c.date), false), c.day) << c.date;
        EXPECT_EQ(VoIPUtil::getShowTime(at(c.date), true),
                  c.day + u' ' + at(c.date).toString(QStringLiteral("HH:mm")))
            << c.date;
    }
}

TEST_F(VoIPUtilDate, GetShowTimeAcrossAMonthEndAndTheWeekBasedYear) {
    // 1 to 2 days back across the end of a month: today's day is smaller than the date's.
    clock.setNowMs(at("2024-03-01T09:00:00").toMSecsSinceEpoch());
    EXPECT_EQ(VoIPUtil::getShowTime(at("2024-02-28T20:00:00"), false), QStringLiteral("昨天"));
    // 2024-12-29 is a Sunday whose week holds 1 January 2025.
    clock.setNowMs(at("2025-01-10T09:00:00").toMSecsSinceEpoch());
    EXPECT_EQ(VoIPUtil::getShowTime(at("2024-12-29T08:00:00"), true),
              QStringLiteral("2025-12-29 08:00"));
    EXPECT_EQ(VoIPUtil::getShowTime(at("2024-12-28T08:00:00"), false),
              QStringLiteral("2024-12-28"));
}

TEST_F(VoIPUtilDate, FixedFormats) {
    const QDateTime date = at("2024-03-07T09:05:03");
    EXPECT_EQ(VoIPUtil::stringFromDate(date), QStringLiteral("2024-03-07 09:05:03"));
    EXPECT_EQ(VoIPUtil::stringFromExpireDate(date), QStringLiteral("2024-03-07"));
    // The local wall time written as UTC.
    EXPECT_EQ(VoIPUtil::getCurrentTime(), QStringLiteral("2024-03-07 14:00:00 +0000"));
    EXPECT_FALSE(VoIPUtil::getCurrentTime2().isEmpty());

    const VoIPUtil::DateComponents parts = VoIPUtil::date2DateComponent(date);
    EXPECT_EQ(parts.year, 2024);
    EXPECT_EQ(parts.month, 3);
    EXPECT_EQ(parts.day, 7);
    EXPECT_EQ(parts.hour, 9);
    EXPECT_EQ(parts.minute, 5);
    EXPECT_EQ(parts.second, 3);
    EXPECT_EQ(parts.weekday, 5); // Thursday, counting from Sunday = 1
}

TEST_F(VoIPUtilDate, DateFromStringReadsMorningAndAfternoon) {
    const struct {
        QString text;
        const char* date; // nullptr: no date
    } cases[] = {
        {"2024-03-07 下午02:05:09", "2024-03-07T14:05:09"},
        {"2024-03-07 上午12:30:00", "2024-03-07T00:30:00"},
        {"2024-03-07 下午12:30:00", "2024-03-07T12:30:00"},
        {"2024-03-07 上午09:15:00", "2024-03-07T09:15:00"},
        {"2024-03-07 14:05:09", nullptr},
        {"2024-03-07 下午13:05:09", nullptr},
        {"2024-02-30 上午09:15:00", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const QDateTime parsed = VoIPUtil::dateFromString(c.text);
        if (c.date)
            EXPECT_EQ(parsed, at(c.date)) << c.text.toStdString();
        else
            EXPECT_FALSE(parsed.isValid()) << c.text.toStdString();
        EXPECT_EQ(VoIPUtil::dateFromString2(c.text), parsed);
    }
}

} // namespace
