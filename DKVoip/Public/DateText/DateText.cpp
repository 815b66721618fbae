// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/DateText/DateText.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"

#include <QLocale>
#include <atomic>
#include <map>

namespace {

constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kWeekSeconds = 7 * kDaySeconds;

// 1 yes, 0 no, -1 not asked yet.
std::atomic<int> prefers24HourAnswer{-1};

QDateTime clockNow() {
    return QDateTime::fromMSecsSinceEpoch(platform::Clock::shared().nowMs());
}

// The days the texts compare against, from one reading of the clock. "Yesterday" and "the day
// before" are whole 86,400-second steps back from now, not calendar days: around a
// daylight-saving change they may name a different day.
struct Reference {
    // Members initialise in declaration order, so every day below derives from this one reading of
    // `now`.
    QDateTime now = clockNow();
    QDate today = now.date();
    QDate yesterday = now.addSecs(-kDaySeconds).date();
    QDate dayBeforeYesterday = now.addSecs(-2 * kDaySeconds).date();

    // Same ISO week number and less than a week apart.
    bool isThisWeek(const QDateTime& date) const {
        // weekNumber() ignores the year, so the under-a-week test (604,800,000 ms either way)
        // keeps the same week number of another year from matching.
        return date.toLocalTime().date().weekNumber() == today.weekNumber() &&
               qAbs(now.msecsTo(date)) < kWeekSeconds * 1000;
    }
};

QString localized(const QString& key) {
    return platform::Bundle::main().localizedString(key, QStringLiteral(""));
}

QString withoutLeadingZero(QString text) {
    // Only one zero goes: "00:30" becomes "0:30".
    if (text.startsWith(u'0'))
        text.remove(0, 1);
    return text;
}

// Time text T: "HH:mm" without one leading zero ("09:05" -> "9:05").
QString timeText(const DateFormatter& formatter, const QDateTime& date) {
    return withoutLeadingZero(formatter.stringFromDate(date));
}

const DateFormatter& cachedFormatter(const QString& key) {
    // Keyed like the thread's dictionary entries; std::map keeps references stable.
    thread_local std::map<QString, DateFormatter> formatters;
    // Both keys make the same "HH:mm" formatter, each holding the locale current when this thread
    // first asks for it; later locale changes do not reach it.
    auto found = formatters.find(key);
    if (found == formatters.end())
        found = formatters.emplace(key, DateFormatter(QStringLiteral("HH:mm"))).first;
    return found->second;
}

QString monthDay(const QDate& day, const QString& format) {
    // Numbers go in unpadded: March 4 with "%1-%2" gives "3-4".
    return format.arg(day.month()).arg(day.day());
}

QString yearMonthDay(const QDate& day, const QString& format) {
    return format.arg(day.year()).arg(day.month()).arg(day.day());
}

} // namespace

QString DateText::dateToStringFriendCircle(const QDateTime& date) {
    const Reference reference;
    const QDate day = date.toLocalTime().date();
    // Example: a date 10 s before now gives msecsTo -10,000, above -30,000, so "刚刚"; 2 minutes
    // before gives -120,000 and the time text. A later day in the future is not today or an
    // earlier day, so it falls to the month-day forms.
    if (day == reference.today) {
        // Under 30 s ago, or in the future.
        if (reference.now.msecsTo(date) > -30000)
            return QStringLiteral("刚刚");
        return timeText(cachedFriendCircleDateFormatter(), date);
    }
    if (day == reference.yesterday)
        return localized(QStringLiteral("DKYesterday")) + u' ' +
               timeText(cachedFriendCircleDateFormatter(), date);
    if (day == reference.dayBeforeYesterday)
        return QStringLiteral("前天 ") + timeText(cachedFriendCircleDateFormatter(), date);
    // The same year drops the year ("3-4"); any other year keeps it as year-month-day.
    if (day.year() == reference.today.year())
        return monthDay(day, QStringLiteral("%1-%2"));
    return yearMonthDay(day, QStringLiteral("%1-%2-%3"));
}

QString DateText::dateToStringWithDay(const QDateTime& date) {
    const Reference reference;
    const QDate day = date.toLocalTime().date();
    // Beyond the day before yesterday every date, this year or not, is written with its year.
    if (day == reference.today)
        return QStringLiteral("今天");
    if (day == reference.yesterday)
        return QStringLiteral("昨天");
    if (day == reference.dayBeforeYesterday)
        return QStringLiteral("前天");
    return yearMonthDay(day, QStringLiteral("%1-%2-%3"));
}

QString DateText::timeOfdateToString(const QDateTime& date) {
    return timeText(cachedHHmmDateFormatter(), date);
}

bool DateText::isSameDayAsDate(const QDateTime& date, const QDateTime& other) {
    return date.toLocalTime().date() == other.toLocalTime().date();
}

bool DateText::isDayBeforeYesterday(const QDateTime& date) {
    // A fresh Reference reads the clock, so the test is against the current day.
    return date.toLocalTime().date() == Reference().dayBeforeYesterday;
}

QDateTime DateText::dateBeforeYesterday() {
    // Whole seconds back, the same arithmetic Reference uses for dayBeforeYesterday.
    return clockNow().addSecs(-2 * kDaySeconds);
}

const DateFormatter& DateText::cachedHHmmDateFormatter() {
    return cachedFormatter(QStringLiteral("cachedDateFormatter"));
}

const DateFormatter& DateText::cachedFriendCircleDateFormatter() {
    return cachedFormatter(QStringLiteral("cachedFriendCircleDateFormatter"));
}

bool DateText::prefers24Hour() {
    int answer = prefers24HourAnswer.load();
    if (answer < 0) {
        // Formats 22:00 in the locale's short form: a 24-hour locale writes "22:00", starting with
        // '2'; one writing "10:00 PM" or a period word first does not.
        const QString tenPm = QLocale().toString(QTime(22, 0), QLocale::ShortFormat);
        answer = tenPm.startsWith(u'2') ? 1 : 0;
        // Concurrent first callers may each compute it, but they store the same answer; it is kept
        // until resetPrefers24HourForTesting.
        prefers24HourAnswer.store(answer);
    }
    return answer == 1;
}

void DateText::resetPrefers24HourForTesting() {
    prefers24HourAnswer.store(-1);
}

QString DateText::timeOfDay(const QDateTime& date) {
    const int hour = date.toLocalTime().time().hour();
    // Hours 0–10 give morning, 11–12 midday, 13–17 afternoon, 18–23 night; an invalid time has
    // hour -1 and gives the empty text below.
    if (hour >= 0 && hour <= 10)
        return localized(QStringLiteral("DKMorning"));
    if (hour <= 12)
        return localized(QStringLiteral("DKMidday"));
    if (hour <= 17)
        return localized(QStringLiteral("DKAfternoon"));
    if (hour <= 23)
        return localized(QStringLiteral("DKNight"));
    return QStringLiteral("");
}

QString DateText::dateToWeek(const QDateTime& date) {
    // The keys keep their historic spellings.
    static const char* const kKeys[] = {"DKSunday",  "DKMonday", "DKTuesday", "DKWendesday",
                                        "DKThusday", "DKFriday", "DKSaturday"};
    // dayOfWeek is 1 (Monday) to 7 (Sunday), so 7 % 7 = 0 puts Sunday first as in the table while
    // Monday stays 1.
    const int weekday = date.toLocalTime().date().dayOfWeek() % 7; // 0 = Sunday
    return localized(QString::fromLatin1(kKeys[weekday]));
}

QString DateText::dateToString(const QDateTime& date) {
    const Reference reference;
    const QDateTime local = date.toLocalTime();
    if (local.date() == reference.today) {
        // The 12-hour clock whatever the locale prefers.
        const int hour = local.time().hour() % 12 == 0 ? 12 : local.time().hour() % 12;
        const QString time =
            withoutLeadingZero(QStringLiteral("%1:%2")
                                   .arg(hour, 2, 10, QLatin1Char('0'))
                                   .arg(local.time().minute(), 2, 10, QLatin1Char('0')));
        // Under a 24-hour preference the 12-hour text is shown without the part-of-day word.
        return prefers24Hour() ? time : timeOfDay(date) + time;
    }
    if (local.date() == reference.yesterday)
        return localized(QStringLiteral("DKYesterday")) + u' ' + timeOfDay(date);
    // After today and yesterday it falls to the weekday, then to month and day this year, else the
    // full date.
    if (reference.isThisWeek(date))
        return dateToWeek(date) + u' ' + timeOfDay(date);
    if (local.date().year() == reference.today.year())
        return monthDay(local.date(), QStringLiteral("%1月%2日"));
    return yearMonthDay(local.date(), QStringLiteral("%1年%2月%3日"));
}

QString DateText::dateToStringWithMinute(const QDateTime& date) {
    const Reference reference;
    const QDate day = date.toLocalTime().date();
    // Unlike dateToString, the time here is this thread's "HH:mm" text, hours 0–23 with one
    // leading zero removed; prefers24Hour only decides whether the part-of-day word is added.
    const QString time = timeOfdateToString(date);
    const bool h24 = prefers24Hour();
    if (day == reference.today)
        return h24 ? time : timeOfDay(date) + time;
    if (day == reference.yesterday) {
        const QString yesterday = localized(QStringLiteral("DKYesterday"));
        return h24 ? yesterday + u' ' + time : yesterday + timeOfDay(date) + u' ' + time;
    }
    if (reference.isThisWeek(date)) {
        const QString week = dateToWeek(date);
        return h24 ? week + u' ' + time : week + timeOfDay(date) + u' ' + time;
    }
    // The trailing space in the pattern separates the date from the time, as in "3月4日 9:05".
    if (day.year() == reference.today.year())
        return monthDay(day, QStringLiteral("%1月%2日 ")) + time;
    return yearMonthDay(day, QStringLiteral("%1年%2月%3日 ")) + time;
}
