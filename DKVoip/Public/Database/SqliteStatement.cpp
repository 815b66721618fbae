// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Database/SqliteStatement.h"

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    // On a failed prepare the handle is finalized (a no-op on null) and cleared, so ok() reports
    // false.
    if (!db || sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        return;
    }
    const int count = sqlite3_column_count(statement_);
    // Names are stored lower-cased so column() can match case-insensitively; a repeated name keeps
    // its last index.
    for (int i = 0; i < count; ++i)
        columns_.insert(QString::fromUtf8(sqlite3_column_name(statement_, i)).toLower(), i);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

int SqliteStatement::bind(int index, const QString& text) {
    if (text.isNull())
        return sqlite3_bind_null(statement_, index);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is freed when
    // this returns.
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()),
                             SQLITE_TRANSIENT);
}

int SqliteStatement::bind(int index, qint64 value) {
    return sqlite3_bind_int64(statement_, index, value);
}

int SqliteStatement::step() {
    return sqlite3_step(statement_);
}

int SqliteStatement::column(const QString& name) const {
    return columns_.value(name.toLower(), -1);
}

qint64 SqliteStatement::integer(int column) const {
    return column < 0 ? 0 : sqlite3_column_int64(statement_, column);
}

QString SqliteStatement::text(int column) const {
    // NULL is tested first so it reads as a null QString, distinct from an empty text.
    if (column < 0 || sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}
