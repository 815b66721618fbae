// SPDX-License-Identifier: GPL-3.0-or-later
// The clock title of the recents tab: China's time (UTC+8) whatever the local zone, with the
// hour on the 12-hour dial and no morning or afternoon mark. Any thread; a pure function.
#pragma once

#include <QDateTime>
#include <QString>

class BeijingClock {
public:
    // "北京时间 yyyy-MM-dd hh:mm" for the instant `now`.
    static QString title(const QDateTime& now);
};
