// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/BeijingClock.h"

#include <QTimeZone>

QString BeijingClock::title(const QDateTime& now) {
    const QDateTime china = now.toTimeZone(QTimeZone(8 * 3600));
    // Qt's "hh" is the 24-hour value unless an AM/PM marker is present: count it ourselves.
    const int hour = china.time().hour() % 12 == 0 ? 12 : china.time().hour() % 12;
    return QStringLiteral("北京时间 %1 %2:%3")
        .arg(china.date().toString(QStringLiteral("yyyy-MM-dd")))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(china.time().minute(), 2, 10, QLatin1Char('0'));
}
