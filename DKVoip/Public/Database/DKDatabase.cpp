// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Database/DKDatabase.h"

#include "DKVoip/Public/Database/SqliteStatement.h"
#include "DKVoip/Public/Model/DataLog.h"
#include "Platform/Foundation/PrivateFiles.h"
#include "Platform/Foundation/Shared.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Existing files from the phone carry this exact text in sqlite_master: never change it.
constexpr char kCreateTable[] = "create table if not exists zlcall (ROWID INTEGER PRIMARY KEY "
                                "AUTOINCREMENT,address TEXT, date INTEGER, duration INTEGER, "
                                "flags INTEGER)";
// SQLite retries a locked file for up to this many milliseconds before a statement gives up with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 2000; // a second running instance may hold the file

// The record's columns, found by name once per selection.
class CallColumns {
public:
    // Looks each column up once in the prepared statement; a name the result lacks gives -1, which
    // read() turns into 0 or a null text rather than failing.
    explicit CallColumns(const SqliteStatement& query)
        : rowid_(query.column(QStringLiteral("rowid"))),
          address_(query.column(QStringLiteral("address"))),
          duration_(query.column(QStringLiteral("duration"))),
          date_(query.column(QStringLiteral("date"))),
          flags_(query.column(QStringLiteral("flags"))) {}

    // Fills a call from the statement's current row, so it is only meaningful between a step()
    // that returned SQLITE_ROW and the next step(); each integer is narrowed to its field's type.
    ZLCall read(const SqliteStatement& row) const {
        ZLCall call;
        call.rowid = quint32(row.integer(rowid_));
        call.address = row.text(address_);
        call.duration = quint32(row.integer(duration_));
        call.date = quint64(row.integer(date_));
        call.flags = qint32(row.integer(flags_));
        return call;
    }

private:
    int rowid_, address_, duration_, date_, flags_;
};

} // namespace

// The store is made on the first call through open(defaultPath()) and reused afterwards; a failed
// open still yields a store, so callers always get a reference.
DKDatabase& DKDatabase::sharedDKDatabase() {
    return platform::sharedOrMade<DKDatabase>([] { return open(defaultPath()); });
}

QString DKDatabase::defaultPath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A failed folder creation is only logged: the path is returned anyway and open() then logs
    // SQLite's own error.
    if (!platform::PrivateFiles::makeFolder(dir))
        qCWarning(lcData) << "DKDatabase: cannot create the directory" << dir;
    return QDir(dir).filePath(QStringLiteral("ZLCall.db"));
}

std::unique_ptr<DKDatabase> DKDatabase::open(const QString& path) {
    // Owner-only before SQLite opens it; its journals take the same mode. A missing folder is
    // left to SQLite to report.
    if (!path.isEmpty() && !path.startsWith(u':') && !path.startsWith(QLatin1String("file:")) &&
        QFileInfo(path).absoluteDir().exists())
        platform::PrivateFiles::prepareFile(path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can hand back a connection even when it fails; its message is the more
    // precise one, sqlite3_errstr(rc) covers a null handle, and the handle is closed (a no-op on
    // null) so no half-opened connection is kept.
    if (rc != SQLITE_OK) {
        qCWarning(lcData) << "DKDatabase open" << path
                          << "failed:" << (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        db = nullptr;
    } else {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
    }
    // The store is made even with a null connection so open() never returns null; every later
    // operation checks database_ and only logs.
    std::unique_ptr<DKDatabase> store(new DKDatabase(db));
    // The table is created at once so a new file carries the exact schema text above from the
    // start.
    if (db)
        store->createTable("open");
    return store;
}

DKDatabase::DKDatabase(sqlite3* database) : database_(database) {}

// sqlite3_close_v2 accepts null, so a store whose open failed is destroyed without error.
DKDatabase::~DKDatabase() {
    sqlite3_close_v2(database_);
}

// The operation name says which public method failed; sqlite3_errmsg gives the connection's most
// recent error.
void DKDatabase::warn(const char* operation) const {
    qCWarning(lcData) << "DKDatabase" << operation
                      << "failed:" << (database_ ? sqlite3_errmsg(database_) : "no open database");
}

// Runs before each insert as well as at open, so a table dropped while the file is open is made
// again; "if not exists" makes repeats harmless. Returns false, after logging under `operation`,
// with no connection or on any SQLite error.
bool DKDatabase::createTable(const char* operation) {
    if (database_ && sqlite3_exec(database_, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    warn(operation);
    return false;
}

void DKDatabase::addCall(const ZLCall& call) {
    if (!createTable("addCall"))
        return;
    // The rowid column is left out so AUTOINCREMENT assigns the next one; call.rowid is not used
    // here.
    SqliteStatement insert(
        database_, "insert into zlcall (address, date, duration, flags) values (?, ?, ?, ?)");
    // The || chain stops at the first failure, so a failed bind never steps the statement.
    if (!insert.ok() || insert.bind(1, call.address) != SQLITE_OK ||
        insert.bind(2, qint64(call.date)) != SQLITE_OK ||
        insert.bind(3, qint64(call.duration)) != SQLITE_OK ||
        insert.bind(4, qint64(call.flags)) != SQLITE_OK || insert.step() != SQLITE_DONE)
        warn("addCall");
}

// Builds one select from an optional where clause and binds `addresses` to its ? placeholders in
// order, the first to ?1. Rows come by descending rowid, which under AUTOINCREMENT is newest
// first; a negative limit adds no limit clause. Any error, even after some rows were read, returns
// an empty list rather than a partial one.
QList<ZLCall> DKDatabase::select(const char* operation, const QString& condition,
                                 const QStringList& addresses, int limit) {
    QList<ZLCall> calls;
    if (!database_) {
        warn(operation);
        return calls;
    }
    QString sql = QStringLiteral("select rowid, address, date, duration, flags from zlcall");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    sql += QStringLiteral(" order by rowid desc");
    // A limit of 0 is still written as a clause and returns no rows.
    if (limit >= 0)
        sql += QStringLiteral(" limit %1").arg(limit);
    SqliteStatement query(database_, sql.toUtf8().constData());
    if (!query.ok()) {
        warn(operation);
        return calls;
    }
    // Example: getCallsWithAddress with two numbers passes "address in (?, ?)" and binds the first
    // number to 1, the second to 2.
    for (int i = 0; i < addresses.size(); ++i) {
        if (query.bind(i + 1, addresses.at(i)) != SQLITE_OK) {
            warn(operation);
            return {};
        }
    }
    const CallColumns columns(query);
    int rc;
    // Stepping stops at the first code other than SQLITE_ROW; only SQLITE_DONE means every row was
    // read.
    while ((rc = query.step()) == SQLITE_ROW)
        calls.append(columns.read(query));
    if (rc != SQLITE_DONE) {
        warn(operation);
        return {};
    }
    return calls;
}

QList<ZLCall> DKDatabase::readAllZLCalls() {
    return select("readAllZLCalls", {}, {});
}

// A beforeRowid of 0 or less reads from the newest row. Example: beforeRowid 50 and limit 20 give
// rows below 50, newest first, at most 20 of them; a negative limit becomes 0 and returns nothing.
QList<ZLCall> DKDatabase::readZLCalls(qint64 beforeRowid, int limit) {
    const QString condition =
        beforeRowid > 0 ? QStringLiteral("rowid < %1").arg(beforeRowid) : QString();
    return select("readZLCalls", condition, {}, std::max(limit, 0));
}

QList<ZLCall> DKDatabase::getCallsWithAddress(const QStringList& numbers) {
    // An empty list returns at once without running a query.
    if (numbers.isEmpty())
        return {};
    QStringList placeholders;
    // One placeholder per number, so three numbers give "address in (?, ?, ?)"; the numbers are
    // bound, never written into the SQL.
    placeholders.fill(QStringLiteral("?"), numbers.size());
    return select("getCallsWithAddress",
                  QStringLiteral("address in (%1)").arg(placeholders.join(QStringLiteral(", "))),
                  numbers);
}

QList<ZLCall> DKDatabase::getZLCallsWithAddress(const QString& number) {
    return select("getZLCallsWithAddress", QStringLiteral("address = ?"), {number});
}

QList<ZLCall> DKDatabase::readZLCallsList() {
    // Newest first, the first row seen of each address kept: the same list as taking rows
    // oldest first and moving each address's latest row to the front.
    QList<ZLCall> latest;
    // Example: rows 9 (address A), 8 (B), 7 (A) keep 9 and 8, since row 7's address was already
    // seen.
    QSet<QString> seen;
    for (const ZLCall& call : select("readZLCallsList", {}, {})) {
        if (!seen.contains(call.address)) {
            seen.insert(call.address);
            latest.append(call);
        }
    }
    return latest;
}

void DKDatabase::removeZLCall(const ZLCall& call) {
    // Unlike addCall this does not create the table; a missing table makes the prepare fail, which
    // is logged.
    if (!database_) {
        warn("removeZLCall");
        return;
    }
    SqliteStatement remove(database_, "delete from zlcall where rowid = ?");
    // Deleting a rowid that no row has still ends in SQLITE_DONE, so it is not logged.
    if (!remove.ok() || remove.bind(1, qint64(call.rowid)) != SQLITE_OK ||
        remove.step() != SQLITE_DONE)
        warn("removeZLCall");
}
