// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with TZ=Asia/Shanghai (no daylight saving), now Thursday 2024-03-07 14:00.
#include "DKVoip/Public/DateText/DateText.h"

#include "Platform/Foundation/Shared.h"
#include "support/FakeClock.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <thread>

namespace {

QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts assume UTC+8 all year; asserting here in SetUp stops the test before
        // any check runs if the environment sets another zone.
        ASSERT_EQ(qgetenv("TZ"), "Asia/Shanghai");
        clock.setNowMs(now.toMSecsSinceEpoch());
        // prefers24Hour() caches its answer (see Prefers24HourFollowsTheDefaultLocale), so the
        // cache is cleared before each test and again in TearDown to keep one test's locale from
        // deciding another's.
        DateText::resetPrefers24HourForTesting();
    }
    void TearDown() override {
        // savedLocale was captured when the fixture was built, so this restores the default locale
        // as it was before the test changed it.
        QLocale::setDefault(savedLocale);
        DateText::resetPrefers24HourForTesting();
    }
    // Changing the default locale alone does not refresh prefers24Hour(); each switch therefore
    // clears the cache too.
    void useLocale(const char* name) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        DateText::resetPrefers24HourForTesting();
    }

    const QDateTime now = at("2024-03-07T14:00:00");
    const QLocale savedLocale;
    FakeClock clock;
    // Declared after clock, so it is built after the clock and destroyed before it while it holds
    // that clock.
    platform::ScopedShared<platform::Clock> useClock{clock};
};

// The expected texts map out the friend-circle rules: 10 s back and 60 s ahead give "刚刚" but 30 s
// back gives the time; today is H:mm with no leading zero; yesterday and the day before add a
// prefix; other days of this year, including later ones, are M-d; earlier years are yyyy-M-d.
TEST_F(DateTextTest, FriendCircleTexts) {
    const struct {
        QDateTime date;
        QString text;
    } cases[] = {
        {now.addSecs(-10), "刚刚"},
        {now.addSecs(60), "刚刚"},
        {now.addSecs(-30), "13:59"}, // 30 s is no longer just now
        {at("2024-03-07T08:05:00"), "8:05"},
        {at("2024-03-07T00:30:00"), "0:30"},
        {at("2024-03-06T23:40:00"), "昨天 23:40"},
        {at("2024-03-05T00:30:00"), "前天 0:30"},
        {at("2024-03-04T12:00:00"), "3-4"},
        {at("2024-01-01T00:00:00"), "1-1"},
        {at("2023-12-31T09:00:00"), "2023-12-31"},
        {at("2024-03-09T09:00:00"), "3-9"}, // a later day of this year
    };
    // The date is printed on failure so a failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(DateText::dateToStringFriendCircle(c.date), c.text)
            << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(DateTextTest, DayTextsAndTimes) {
    // Days are decided by the calendar, so 23:59:59 on the 6th is already "昨天". Three days back is
    // written with the full year even within this year, unlike the friend-circle text.
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-03-07T00:00:00")), QStringLiteral("今天"));
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-03-06T23:59:59")), QStringLiteral("昨天"));
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-03-05T08:00:00")), QStringLiteral("前天"));
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-03-04T08:00:00")), QStringLiteral("2024-3-4"));
    EXPECT_EQ(DateText::dateToStringWithDay(at("2024-01-02T08:00:00")), QStringLiteral("2024-1-2"));

    // A 24-hour time with no leading zero on the hour: 09:05 gives "9:05" and 14:07 gives "14:07".
    EXPECT_EQ(DateText::timeOfdateToString(at("2024-03-07T09:05:00")), QStringLiteral("9:05"));
    EXPECT_EQ(DateText::timeOfdateToString(at("2024-03-07T14:07:00")), QStringLiteral("14:07"));

    // Calendar days, not 24-hour spans.
    EXPECT_FALSE(DateText::isSameDayAsDate(at("2024-03-06T23:59:59"), at("2024-03-07T00:00:00")));
    EXPECT_TRUE(DateText::isSameDayAsDate(at("2024-03-07T00:00:00"), at("2024-03-07T23:59:59")));
    // The UTC copy is the same instant, 00:00 UTC on the 7th, so it still counts as the same day.
    EXPECT_TRUE(
        DateText::isSameDayAsDate(at("2024-03-07T08:00:00"), at("2024-03-07T08:00:00").toUTC()));

    // dateBeforeYesterday keeps the time of day (14:00 two days back). isDayBeforeYesterday still
    // accepts the whole calendar day, from 00:00.
    EXPECT_EQ(DateText::dateBeforeYesterday(), at("2024-03-05T14:00:00"));
    EXPECT_TRUE(DateText::isDayBeforeYesterday(at("2024-03-05T00:00:00")));
    EXPECT_FALSE(DateText::isDayBeforeYesterday(at("2024-03-04T23:59:59")));
}

// Buckets checked at their edges: hours 0–10 are 上午, 11–12 中午, 13–17 下午 and 18–23 晚上.
TEST_F(DateTextTest, PartsOfTheDayAndWeekdays) {
    const struct {
        int hour;
        QString part;
    } parts[] = {{0, "上午"},  {10, "上午"}, {11, "中午"}, {12, "中午"},
                 {13, "下午"}, {17, "下午"}, {18, "晚上"}, {23, "晚上"}};
    for (const auto& p : parts)
        EXPECT_EQ(DateText::timeOfDay(QDateTime(QDate(2024, 3, 7), QTime(p.hour, 0))), p.part)
            << p.hour;

    const QString weekdays[] = {"星期日", "星期一", "星期二", "星期三",
                                "星期四", "星期五", "星期六"};
    // Starting from Sunday the 3rd, index i is the weekday, so weekdays[] runs from 星期日.
    for (int i = 0; i < 7; ++i) // 2024-03-03 is a Sunday
        EXPECT_EQ(DateText::dateToWeek(QDateTime(QDate(2024, 3, 3 + i), QTime(9, 0))), weekdays[i]);
}

// The en_US short format shows a 12-hour clock and zh_CN a 24-hour one. After the cache is filled,
// switching to zh_CN without a reset still answers false.
TEST_F(DateTextTest, Prefers24HourFollowsTheDefaultLocale) {
    useLocale("en_US");
    EXPECT_EQ(QLocale().toString(QTime(22, 0), QLocale::ShortFormat), QStringLiteral("10:00 PM"));
    EXPECT_FALSE(DateText::prefers24Hour());
    // Cached until reset.
    QLocale::setDefault(QLocale(QStringLiteral("zh_CN")));
    EXPECT_FALSE(DateText::prefers24Hour());
    useLocale("zh_CN");
    EXPECT_EQ(QLocale().toString(QTime(22, 0), QLocale::ShortFormat), QStringLiteral("22:00"));
    EXPECT_TRUE(DateText::prefers24Hour());
}

// Today's time in dateToString keeps a 12-hour hour: 13:05 gives "1:05". Yesterday and days of
// this week add the part of the day. Older days this year are M月d日, and other years are y年M月d日.
// Under en_US the part of the day comes before today's time, and the with-minute texts join it to
// the day with no space.
TEST_F(DateTextTest, LongerTextsOnA24And12HourClock) {
    const struct {
        const char* locale; // zh_CN writes 24-hour times, en_US 12-hour ones
        const char* date;
        QString text, withMinute;
    } cases[] = {
        {"zh_CN", "2024-03-07T09:05:00", "9:05", "9:05"},
        {"zh_CN", "2024-03-07T13:05:00", "1:05", "13:05"}, // dateToString keeps a 12-hour clock
        {"zh_CN", "2024-03-06T20:00:00", "昨天 晚上", "昨天 20:00"},
        {"zh_CN", "2024-03-04T09:00:00", "星期一 上午", "星期一 9:00"},
        {"zh_CN", "2024-03-03T10:00:00", "3月3日", "3月3日 10:00"}, // Sunday of the week before
        {"zh_CN", "2023-05-01T10:00:00", "2023年5月1日", "2023年5月1日 10:00"},
        {"en_US", "2024-03-07T09:05:00", "上午9:05", "上午9:05"},
        {"en_US", "2024-03-07T12:00:00", "中午12:00", "中午12:00"},
        {"en_US", "2024-03-06T20:00:00", "昨天 晚上", "昨天晚上 20:00"},
        {"en_US", "2024-03-04T09:00:00", "星期一 上午", "星期一上午 9:00"},
    };
    for (const auto& c : cases) {
        useLocale(c.locale);
        // The locale and date are printed so a failing row can be told apart.
        EXPECT_EQ(DateText::dateToString(at(c.date)), c.text) << c.locale << " " << c.date;
        EXPECT_EQ(DateText::dateToStringWithMinute(at(c.date)), c.withMinute)
            << c.locale << " " << c.date;
    }
}

// Repeated calls on one thread return the same formatter object, and each kind of formatter is a
// separate object.
TEST_F(DateTextTest, FormattersAreKeptPerThread) {
    const DateFormatter* mine = &DateText::cachedHHmmDateFormatter();
    EXPECT_EQ(mine, &DateText::cachedHHmmDateFormatter());
    EXPECT_NE(mine, &DateText::cachedFriendCircleDateFormatter());
    EXPECT_EQ(mine->pattern(), QStringLiteral("HH:mm"));
    const DateFormatter* other = nullptr;
    QString text;
    // On a new thread the getter yields a different object, and formatting there still gives the
    // same text.
    std::thread worker([&] {
        other = &DateText::cachedHHmmDateFormatter();
        text = DateText::timeOfdateToString(at("2024-03-07T09:05:00"));
    });
    // The join comes before other and text are read, so the worker's writes are finished and
    // visible.
    worker.join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(text, QStringLiteral("9:05"));
}

} // namespace
