// SPDX-License-Identifier: GPL-3.0-or-later
// One prepared SQLite statement, finalized when this object dies: bound values and columns
// read by name. The thread of its connection.
#pragma once

#include <QHash>
#include <QString>
#include <sqlite3.h>

class SqliteStatement {
public:
    // Prepares `sql`; ok() tells whether that worked (the connection holds the error).
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return statement_ != nullptr; }

    // Parameters count from 1. A null text binds NULL. Each returns the SQLite result code.
    int bind(int index, const QString& text);
    int bind(int index, qint64 value);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();

    // The index of the result column named `name` (compared case-insensitively), or -1.
    int column(const QString& name) const;
    // The current row's value at a column index; an index of -1 reads as NULL.
    qint64 integer(int column) const; // 0 for NULL
    QString text(int column) const;   // null for NULL

private:
    sqlite3_stmt* statement_ = nullptr;
    QHash<QString, int> columns_; // lower-cased name -> index
};
