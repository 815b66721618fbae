// SPDX-License-Identifier: GPL-3.0-or-later
// The call-history store on real SQLite files in a temporary directory.
#include "DKVoip/Public/Database/DKDatabase.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The default date and duration are fixed values, and flags is always 5 so the round trip can be
// checked. rowid stays 0, meaning the call was never stored.
ZLCall makeCall(const QString& address, quint64 date = 1'700'000'000'000ULL,
                quint32 duration = 42) {
    ZLCall call;
    call.address = address;
    call.date = date;
    call.duration = duration;
    call.flags = 5;
    return call;
}

QStringList addresses(const QList<ZLCall>& calls) {
    QStringList list;
    for (const ZLCall& call : calls)
        list.append(call.address);
    return list;
}

// Returns an empty array if the file cannot be opened. Tests compare hashes before and after to
// show the file's bytes did not change.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One statement through a connection of the test's own; the first column of each row.
QStringList query(const QString& path, const char* sql) {
    // Opens a separate read-only connection, so the test sees what is on disk rather than the
    // store's view. It returns the first column of each row, or nothing if the open or prepare
    // fails. sqlite3_finalize and sqlite3_close_v2 both treat a null handle as a no-op.
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows.append(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return rows;
}

// dir is declared before store, so the file is opened inside an existing folder. Destruction runs
// in reverse, closing the store before the folder is removed.
class DKDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("ZLCall.db")); }

    QTemporaryDir dir;
    std::unique_ptr<DKDatabase> store = DKDatabase::open(path());
};

// sqlite_sequence exists only because of AUTOINCREMENT. Together with the exact CREATE TABLE text,
// this pins down the schema.
TEST_F(DKDatabaseTest, FirstLaunchMakesTheFileWithTheExactTableAndEmptyLists) {
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_NE(store->database(), nullptr);
    EXPECT_TRUE(store->readAllZLCalls().isEmpty());
    EXPECT_TRUE(store->readZLCallsList().isEmpty());
    EXPECT_TRUE(store->getZLCallsWithAddress(QStringLiteral("10086")).isEmpty());
    EXPECT_TRUE(store->getCallsWithAddress({QStringLiteral("10086")}).isEmpty());
    EXPECT_EQ(query(path(), "select sql from sqlite_master where name = 'zlcall'"),
              QStringList{QStringLiteral(
                  "CREATE TABLE zlcall (ROWID INTEGER PRIMARY KEY AUTOINCREMENT,address TEXT, "
                  "date INTEGER, duration INTEGER, flags INTEGER)")});
    EXPECT_EQ(query(path(), "select name from sqlite_master order by name"),
              (QStringList{QStringLiteral("sqlite_sequence"), QStringLiteral("zlcall")}));
}

// Duration 4294967295 is the largest quint32 and must come back unchanged. Newest first puts the
// later date and the higher rowid first.
TEST_F(DKDatabaseTest, CallsComeBackNewestFirstWithEveryStoredField) {
    store->addCall(makeCall(QStringLiteral("13800138000"), 1'700'000'000'000ULL, 4'294'967'295U));
    store->addCall(makeCall(QStringLiteral("13800138000"), 1'700'000'060'000ULL, 7));

    const QList<ZLCall> calls = store->readAllZLCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].date, 1'700'000'060'000ULL);
    EXPECT_EQ(calls[0].duration, 7U);
    EXPECT_EQ(calls[1].date, 1'700'000'000'000ULL);
    EXPECT_EQ(calls[1].duration, 4'294'967'295U);
    EXPECT_GT(calls[0].rowid, calls[1].rowid);
    for (const ZLCall& call : calls) {
        EXPECT_NE(call.rowid, 0U);
        EXPECT_EQ(call.address, QStringLiteral("13800138000"));
        EXPECT_EQ(call.flags, 5);
        EXPECT_TRUE(call.name.isNull()); // never stored
    }
    EXPECT_EQ(store->getZLCallsWithAddress(QStringLiteral("13800138000")), calls);
}

// Matching is whole-string equality, so "11" does not find "111". Results follow the store's
// newest-first order, not the order of the arguments. The quoted text is stored and found as plain
// text, and four rows remain, so it never ran as SQL.
TEST_F(DKDatabaseTest, AddressSelectionsMatchOnlyWholeNumbersLiterally) {
    const QString quoted = QStringLiteral("10'; delete from zlcall; --");
    for (const QString& number :
         {QStringLiteral("111"), QStringLiteral("222"), quoted, QStringLiteral("111")})
        store->addCall(makeCall(number));

    const struct {
        QStringList numbers;
        QStringList expected;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("999"), QStringLiteral("11")}, {}},
        {{QStringLiteral("111")}, {QStringLiteral("111"), QStringLiteral("111")}},
        {{QStringLiteral("222"), QStringLiteral("111")},
         {QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("111")}},
        {{quoted}, {quoted}},
        {{QStringLiteral("' or '1'='1")}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addresses(store->getCallsWithAddress(c.numbers)), c.expected)
            << c.numbers.join(',').toStdString();
    EXPECT_EQ(addresses(store->getZLCallsWithAddress(quoted)), QStringList{quoted});
    EXPECT_EQ(store->readAllZLCalls().size(), 4);
}

// One record per address, and for "a" it is the newer of the two rows. The order is still newest
// first.
TEST_F(DKDatabaseTest, OneRecordPerAddressKeepsEachNewestRow) {
    for (const char* number : {"a", "b", "a"})
        store->addCall(makeCall(QString::fromLatin1(number)));
    const QList<ZLCall> all = store->readAllZLCalls();
    const QList<ZLCall> latest = store->readZLCallsList();
    ASSERT_EQ(latest.size(), 2);
    EXPECT_EQ(latest[0], all[0]); // the second "a"
    EXPECT_EQ(latest[1], all[1]); // "b"
}

// Removal goes by rowid alone. A call with rowid 0 removes nothing, even though its address
// matches.
TEST_F(DKDatabaseTest, RemoveDeletesOnlyTheRowWithThatId) {
    store->addCall(makeCall(QStringLiteral("111")));
    store->addCall(makeCall(QStringLiteral("222")));
    store->removeZLCall(makeCall(QStringLiteral("111"))); // rowid 0: never stored
    ASSERT_EQ(store->readAllZLCalls().size(), 2);

    // In a newest-first list, the last entry is the oldest, "111".
    store->removeZLCall(store->readAllZLCalls().last());
    EXPECT_EQ(addresses(store->readAllZLCalls()), QStringList{QStringLiteral("222")});
}

// After a reopen the list is identical. The sqlite3 command-line tool, which must be on PATH,
// reads the same rows from the file in rowid order.
TEST_F(DKDatabaseTest, RowsSurviveAReopenAndReadBackInAnotherProcess) {
    store->addCall(makeCall(QStringLiteral("13800138000")));
    store->addCall(makeCall(QStringLiteral("01065551234")));
    const QList<ZLCall> before = store->readAllZLCalls();
    store.reset();

    EXPECT_EQ(DKDatabase::open(path())->readAllZLCalls(), before);

    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {path(), QStringLiteral("select address, date, flags from zlcall order by rowid")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()),
              QStringLiteral("13800138000|1700000000000|5\n01065551234|1700000000000|5\n"));
}

// A 4096-byte file of "x" is not a database. Each operation logs "DKDatabase <operation> failed:
// file is not a database", reads return empty, and the hash shows the file was never rewritten.
TEST_F(DKDatabaseTest, AFileThatIsNotADatabaseIsLeftAsItWas) {
    store.reset();
    const QString other = dir.filePath(QStringLiteral("other.db"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QByteArray hash = fileHash(other);
    LogCapture log;
    const auto damaged = DKDatabase::open(other);
    damaged->addCall(makeCall(QStringLiteral("111")));
    EXPECT_TRUE(damaged->readAllZLCalls().isEmpty());
    EXPECT_TRUE(damaged->getCallsWithAddress({QStringLiteral("111")}).isEmpty());
    damaged->removeZLCall(makeCall(QStringLiteral("111")));
    for (const char* operation : {"open", "addCall", "readAllZLCalls", "getCallsWithAddress"})
        EXPECT_TRUE(log.contains(QStringLiteral("DKDatabase %1 failed: file is not a database")
                                     .arg(QString::fromLatin1(operation))))
            << operation << "\n"
            << log.lines().join('\n').toStdString();
    EXPECT_EQ(fileHash(other), hash);
}

// When the parent folder is missing, database() is null, and every operation only logs "no open
// database".
TEST_F(DKDatabaseTest, AFolderThatCannotHoldTheFileGivesAStoreThatOnlyLogs) {
    LogCapture log;
    const auto nowhere = DKDatabase::open(dir.filePath(QStringLiteral("missing/ZLCall.db")));
    EXPECT_EQ(nowhere->database(), nullptr);
    nowhere->addCall(makeCall(QStringLiteral("111")));
    EXPECT_TRUE(nowhere->readZLCallsList().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("DKDatabase open")));
    EXPECT_TRUE(log.contains(QStringLiteral("DKDatabase addCall failed: no open database")));
}

// Makes a file unwritable for the duration, even for root (immutable flag where possible).
class ReadOnlyFile {
public:
    // Clears the write bits. If the file is still writable, as it is for root, it also tries to
    // set the immutable flag.
    explicit ReadOnlyFile(const QString& path) : path_(path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
            immutable_ = setImmutable(true);
    }
    // Clears the immutable flag and restores owner read/write, so the temporary folder can be
    // removed.
    ~ReadOnlyFile() {
        if (immutable_)
            setImmutable(false);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Reports success only if opening the file for writing now fails.
    bool works() const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
        return fd < 0;
    }

private:
    // Reads the inode flags, sets or clears FS_IMMUTABLE_FL, and writes them back. It returns
    // false if the file cannot be opened or either ioctl fails.
    bool setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    QString path_;
    bool immutable_ = false;
};

// Reads on a read-only file still return the earlier row. Adding and removing are logged as
// failures, and the hash shows the file is unchanged. The test skips when writing still succeeds.
TEST_F(DKDatabaseTest, AReadOnlyFileStillReadsAndRefusesWritesWithAWarning) {
    store->addCall(makeCall(QStringLiteral("111")));
    const QList<ZLCall> before = store->readAllZLCalls();
    store.reset();
    const ReadOnlyFile readOnly(path());
    if (!readOnly.works())
        GTEST_SKIP() << "this file system lets the file be written anyway";
    const QByteArray hash = fileHash(path());

    LogCapture log;
    const auto reopened = DKDatabase::open(path());
    reopened->addCall(makeCall(QStringLiteral("222")));
    reopened->removeZLCall(before.first());
    EXPECT_EQ(reopened->readAllZLCalls(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("DKDatabase addCall failed: attempt to write a "
                                            "readonly database")));
    EXPECT_TRUE(log.contains(QStringLiteral("DKDatabase removeZLCall failed")));
    EXPECT_EQ(fileHash(path()), hash);
}

// Another connection holds an exclusive transaction, so both the write and the read give up with
// "database is locked". After the rollback only "111" is there, because "222" never landed.
TEST_F(DKDatabaseTest, AFileLockedPastTheBusyTimeOutFailsWithAWarning) {
    store->addCall(makeCall(QStringLiteral("111")));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    store->addCall(makeCall(QStringLiteral("222")));
    EXPECT_TRUE(store->readAllZLCalls().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("DKDatabase addCall failed: database is locked")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("DKDatabase readAllZLCalls failed: database is locked")));

    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_EQ(addresses(store->readAllZLCalls()), QStringList{QStringLiteral("111")});
}

// sharedDKDatabase returns the same object on every call, and its file sits at AppDataLocation
// plus "/ZLCall.db". The empty check assumes nothing was stored there earlier.
TEST(DKDatabaseShared, TheSharedStoreLivesInTheApplicationDataFolder) {
    DKDatabase& shared = DKDatabase::sharedDKDatabase();
    EXPECT_EQ(&shared, &DKDatabase::sharedDKDatabase());
    EXPECT_EQ(DKDatabase::defaultPath(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                  QStringLiteral("/ZLCall.db"));
    EXPECT_TRUE(QFile::exists(DKDatabase::defaultPath()));
    EXPECT_TRUE(shared.readAllZLCalls().isEmpty());
}

} // namespace
