// SPDX-License-Identifier: GPL-3.0-or-later
// Date texts of the library, in the system time zone, with "now" from the platform clock.
#include "VuDOZAD/VoIPUtil.h"

#include "Platform/Foundation/Clock.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QDateTime now() {
    return QDateTime::fromMSecsSinceEpoch(platform::Clock::shared().nowMs());
}

// The year a date's week belongs to, with weeks from Sunday to Saturday and the first week the
// one holding 1 January: the last days of December may already count for the next year.
int weekBasedYear(const QDate& date) {
    const QDate saturday = date.addDays(6 - date.dayOfWeek() % 7);
    return saturday.year();
}

} // namespace

QString VoIPUtil::getShowTime(const QDateTime& date, bool withTime) {
    const QDateTime today = now();
    const QDateTime local = date.toLocalTime();
    const QString formatted = QString::number(weekBasedYear(local.date())).rightJustified(4, u'0') +
                              local.toString(QStringLiteral("-MM-dd HH:mm:ss"));
    const QString dayPart = formatted.left(10);
    const qint64 minutes = (today.toMSecsSinceEpoch() - local.toMSecsSinceEpoch()) / 60000;
    const int todayDay = today.date().day();
    const int dateDay = local.date().day();

    QString dayText;
    if (minutes >= 2880)
        dayText = dayPart;
    else if (minutes < 1440)
        dayText = todayDay == dateDay ? QStringLiteral("今天") : QStringLiteral("昨天");
    else
        dayText = todayDay < dateDay || todayDay == dateDay + 1 ? QStringLiteral("昨天") : dayPart;

    return withTime ? dayText + u' ' + formatted.mid(11, 5) : dayText;
}

QString VoIPUtil::getCurrentTime() {
    // The local wall time written as if it were UTC.
    const QDateTime local = now();
    const QDateTime shifted = QDateTime::fromMSecsSinceEpoch(
        local.toMSecsSinceEpoch() + qint64(local.offsetFromUtc()) * 1000, Qt::UTC);
    return shifted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString VoIPUtil::getCurrentTime2() {
    // The locale's short date and its time with seconds, without the zone name.
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(u't');
    const QDateTime local = now();
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(local.time(), timeFormat.trimmed());
}

QString VoIPUtil::stringFromDate(const QDateTime& date) {
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString VoIPUtil::stringFromExpireDate(const QDateTime& date) {
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime VoIPUtil::dateFromString(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2}) (上午|下午)(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const int hour12 = match.captured(5).toInt();
    if (hour12 > 12)
        return {};
    // 12 in the morning is 0 o'clock, 12 in the afternoon is noon.
    const int hour = hour12 % 12 + (match.captured(4) == u"下午" ? 12 : 0);
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt());
    const QTime time(hour, match.captured(6).toInt(), match.captured(7).toInt());
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time);
}

QDateTime VoIPUtil::dateFromString2(const QString& text) {
    return dateFromString(text);
}

VoIPUtil::DateComponents VoIPUtil::date2DateComponent(const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    return {day.year(),
            day.month(),
            day.day(),
            time.hour(),
            time.minute(),
            time.second(),
            day.dayOfWeek() % 7 + 1};
}
