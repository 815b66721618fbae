// SPDX-License-Identifier: GPL-3.0-or-later
// Short Chinese texts of call dates for the recents lists and the call history ("刚刚", "8:05",
// "昨天 23:40", "3-4"), in the system time zone, "now" from the platform clock. Any thread: the
// "HH:mm" formatters are kept per thread; prefers24Hour is cached for the process.
#pragma once

#include "DKVoip/Public/DateText/DateFormatter.h"

#include <QDateTime>
#include <QString>

class DateText {
public:
    static QString dateToStringFriendCircle(const QDateTime& date); // recents text
    static QString dateToStringWithDay(const QDateTime& date);      // call-history section
    static QString timeOfdateToString(const QDateTime& date);       // "9:05"
    static bool isSameDayAsDate(const QDateTime& date, const QDateTime& other);
    static bool isDayBeforeYesterday(const QDateTime& date);
    static QDateTime dateBeforeYesterday(); // now minus 2 x 86,400 s

    // This thread's "HH:mm" formatters ("cachedDateFormatter", "cachedFriendCircleDateFormatter").
    static const DateFormatter& cachedHHmmDateFormatter();
    static const DateFormatter& cachedFriendCircleDateFormatter();

    // Whether the default locale writes 22:00 on a 24-hour clock; asked once per process.
    static bool prefers24Hour();
    static void resetPrefers24HourForTesting();

    static QString timeOfDay(const QDateTime& date);  // localized part of the day
    static QString dateToWeek(const QDateTime& date); // localized weekday
    static QString dateToString(const QDateTime& date);
    static QString dateToStringWithMinute(const QDateTime& date);
};
