// SPDX-License-Identifier: GPL-3.0-or-later
// One address-book person as the screens see it: record id, display name, cleaned numbers.
// A value; any thread.
#pragma once

#include <QDebug>
#include <QString>
#include <QStringList>

struct ZLContact {
    qint32 recordID = 0;
    QString name;           // never empty: " " when the person has no name
    QStringList phoneArray; // cleaned numbers in address-book order
    QString phoneNumber;    // declared for the screens; nothing sets it

    // A name of blanks only (the " " of a nameless person) counts as no name.
    static bool isBlankName(const QString& name) { return name.trimmed().isEmpty(); }
    // The name to show: the name, or `number` when the person has none.
    QString nameOr(const QString& number) const { return isBlankName(name) ? number : name; }

    bool operator==(const ZLContact&) const = default;
};

QDebug operator<<(QDebug debug, const ZLContact& contact);
