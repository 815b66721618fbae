// SPDX-License-Identifier: GPL-3.0-or-later
// The call-history store: one row per placed call in the SQLite file "ZLCall.db", opened at
// first use and closed at process end. Failures are logged, never shown. Main thread only.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"

#include <QList>
#include <QStringList>
#include <memory>

struct sqlite3;

class DKDatabase {
public:
    // "ZLCall.db" in the application's data directory; a test may put its own store in place
    // with platform::ScopedShared<DKDatabase>.
    static DKDatabase& sharedDKDatabase();
    static QString defaultPath();
    // A store on the file at `path`, created with its table when missing. Never null; a file
    // that cannot be opened gives a store whose operations log and do nothing.
    static std::unique_ptr<DKDatabase> open(const QString& path);

    ~DKDatabase();
    DKDatabase(const DKDatabase&) = delete;
    DKDatabase& operator=(const DKDatabase&) = delete;

    sqlite3* database() const { return database_; }

    void addCall(const ZLCall& call);
    QList<ZLCall> readAllZLCalls(); // newest first
    // At most `limit` calls older than the row `beforeRowid` (0: from the newest), newest first.
    QList<ZLCall> readZLCalls(qint64 beforeRowid, int limit);
    QList<ZLCall> getCallsWithAddress(const QStringList& numbers); // any of them, newest first
    QList<ZLCall> getZLCallsWithAddress(const QString& number);    // newest first
    QList<ZLCall> readZLCallsList();       // the newest call of each address, newest first
    void removeZLCall(const ZLCall& call); // by rowid; 0 deletes nothing

private:
    explicit DKDatabase(sqlite3* database);
    bool createTable(const char* operation);
    QList<ZLCall> select(const char* operation, const QString& condition,
                         const QStringList& addresses, int limit = -1);
    void warn(const char* operation) const;

    sqlite3* database_ = nullptr;
};
