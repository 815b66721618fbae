// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of localized-strings tables ("key" = "value"; with comments and escapes), UTF-8 or
// UTF-16 with a byte-order mark. Any thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace platform {

struct StringsTable {
    struct Error {
        int line = 0;
        QString message;
    };
    QHash<QString, QString> entries;
    QList<Error> errors; // one per skipped entry, in file order

    // A bad entry is skipped and reported; the entries around it are kept.
    static StringsTable parse(const QByteArray& bytes);
};

} // namespace platform
