// SPDX-License-Identifier: GPL-3.0-or-later
// One placed call as the call-history store keeps it. A value; any thread.
#pragma once

#include <QDebug>
#include <QString>

struct ZLCall {
    quint32 rowid = 0;    // the row's id; 0 until the record was read back
    QString address;      // the dialled number
    quint32 duration = 0; // talk time in seconds
    qint32 flags = 0;     // a kind marker; the call screen stores 5
    QString name;         // a display name; never set and never stored
    quint64 date = 0;     // start of dialling, milliseconds since 1970-01-01 UTC

    bool operator==(const ZLCall&) const = default;
};

QDebug operator<<(QDebug debug, const ZLCall& call);
