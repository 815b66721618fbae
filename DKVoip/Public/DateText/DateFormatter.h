// SPDX-License-Identifier: GPL-3.0-or-later
// A date pattern bound to the locale that was current when the formatter was made. Formats in
// the system time zone. Used on one thread at a time.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <utility>

class DateFormatter {
public:
    explicit DateFormatter(QString pattern) : pattern_(std::move(pattern)) {}

    QString stringFromDate(const QDateTime& date) const {
        return locale_.toString(date.toLocalTime(), pattern_);
    }
    const QString& pattern() const { return pattern_; }
    const QLocale& locale() const { return locale_; }

private:
    QString pattern_;
    QLocale locale_; // the default locale at construction
};
