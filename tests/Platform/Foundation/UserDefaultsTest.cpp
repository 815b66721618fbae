// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/LogCapture.h"
#include "support/TempUserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using platform::UserDefaults;

namespace {

// Reads the whole property-list file at `path` through PropertyList and returns it as a map, so
// the tests check what actually reached disk rather than what the UserDefaults object holds in
// memory.
QVariantMap fileContents(const QString& path) {
    return platform::PropertyList::readFile(path).toMap();
}

// Truncate makes a shorter payload replace any longer earlier content completely, so the file
// holds exactly `bytes`.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The default path is built from XDG_CONFIG_HOME: with XDG_CONFIG_HOME=/tmp/x it is
// /tmp/x/dkvoip/dkvoip.plist. Once a TempUserDefaults exists, shared() returns that same object
// rather than a second one.
TEST(UserDefaults, SharedIsTheTestInstanceAndDefaultPathFollowsXdg) {
    EXPECT_EQ(UserDefaults::defaultPath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/dkvoip/dkvoip.plist");
    TempUserDefaults temp;
    EXPECT_EQ(&UserDefaults::shared(), &temp.defaults());
    EXPECT_EQ(temp->path(), temp.path());
}

TEST(UserDefaults, RegisteredValuesShowButNeverReachTheFile) {
    TempUserDefaults temp;
    // Registered values act only as a fallback layer. The end of this test shows that neither
    // registered key is ever written to the file, including "Area/Name".
    temp->registerDefaults({{"KSIPPort", 5060}, {"Area/Name", "registered"}});
    EXPECT_EQ(temp->value("KSIPPort").toInt(), 5060);
    EXPECT_FALSE(temp->value("missing").isValid());

    // A set value hides the registered 5060 for the same key.
    temp->setValue("KSIPPort", 6000);
    temp->setValue("KUNumber", "13800138000");
    ASSERT_TRUE(temp->synchronize());
    EXPECT_EQ(temp->integerForKey("KSIPPort"), 6000);

    // Removing a key drops only the set layer, so the lookup falls back to the registration.
    temp->removeObjectForKey("KSIPPort"); // the registered value shows again
    EXPECT_EQ(temp->integerForKey("KSIPPort"), 5060);
    ASSERT_TRUE(temp->synchronize());

    // KSIPPort was synchronized as 6000 above, yet it is gone now. The second synchronize rewrote
    // the whole file from the set values alone, leaving only KUNumber.
    const QVariantMap stored = fileContents(temp.path());
    EXPECT_EQ(stored, (QVariantMap{{"KUNumber", "13800138000"}}));
}

TEST(UserDefaults, EveryTypeSurvivesAReopenWithFlatKeys) {
    TempUserDefaults temp;
    const QDateTime date = QDateTime::fromString("2024-03-07T06:00:00Z", Qt::ISODate);
    // One value per property-list type is covered. "text" mixes non-ASCII with XML special
    // characters, and "big" does not fit in 32 bits. "Device" and "Device/ID" check that a slash
    // is part of the key and not a nesting level.
    const QVariantMap values = {
        {"text", "短信 & <xml>"},
        {"int", 5},
        {"big", Q_INT64_C(8589934592)},
        {"real", 2.5},
        {"yes", true},
        {"no", false},
        {"date", date},
        {"data", QByteArray("\x00\x01\xff", 3)},
        {"mixed", QVariantList{1, "two", 3.5, false}},
        {"dict", QVariantMap{{"a", 1}, {"b", QVariantMap{{"c", "d"}}}}},
        {"Device/ID", "abc"},
        {"Device", "kept apart"},
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        temp->setValue(it.key(), it.value());
    temp->removeObjectForKey("Device"); // a flat key: "Device/ID" stays
    ASSERT_TRUE(temp->synchronize());

    const QVariantMap inFile = fileContents(temp.path());
    EXPECT_TRUE(inFile.contains("Device/ID"));
    EXPECT_FALSE(inFile.contains("Device"));

    // A fresh object over a copy reads the file itself.
    const QString copy = temp.dirPath() + "/reopened.plist";
    ASSERT_TRUE(QFile::copy(temp.path(), copy));
    // The reopened object reads the copy itself, with no link to the first object's memory.
    UserDefaults reopened(copy);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == "Device")
            continue;
        const QVariant read = reopened.value(it.key());
        // Integers come back as LongLong (checked below), so this comparison relies on QVariant
        // comparing numbers by value across int and qint64.
        EXPECT_EQ(read, it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(reopened.value("int").typeId(), QMetaType::LongLong);
    EXPECT_EQ(reopened.value("yes").typeId(), QMetaType::Bool);
    // Elements of a list keep their own types, so "two" stays a string and is not coerced to match
    // its neighbours.
    EXPECT_EQ(reopened.value("mixed").toList().at(1).typeId(), QMetaType::QString);
    EXPECT_EQ(reopened.dataForKey("data"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reopened.dictionaryForKey("dict").value("b").toMap().value("c"), "d");
    EXPECT_EQ(reopened.arrayForKey("mixed").size(), 4);
}

// Each row gives what a typed getter returns for one stored value. Strings are parsed from the
// front: " 12abc" reads as 12, and "3.75e2kg" reads as integer 3 but double 375. A string's bool
// follows YES/yes/true or a nonzero integer reading, so ".5" is false. "9999…" clamps to the
// largest qint64.
TEST(UserDefaults, TypedReadsConvertAsThePlatformDoes) {
    struct Row {
        QVariant stored;
        QString string;
        qint64 integer;
        bool boolean;
        double real;
    };
    // Lists and byte arrays have no string form, so their expected string is a null QString.
    const Row rows[] = {
        {"YES", "YES", 0, true, 0},
        {"yes", "yes", 0, true, 0},
        {"true", "true", 0, true, 0},
        {"NO", "NO", 0, false, 0},
        {"0", "0", 0, false, 0},
        {" 12abc", " 12abc", 12, true, 12},
        {"  -007x", "  -007x", -7, true, -7},
        {"+0009", "+0009", 9, true, 9},
        {"-0", "-0", 0, false, 0},
        {"3.75e2kg", "3.75e2kg", 3, true, 375},
        {".5", ".5", 0, false, 0.5},
        {"", "", 0, false, 0},
        {"abc", "abc", 0, false, 0},
        {"99999999999999999999", "99999999999999999999", Q_INT64_C(9223372036854775807), true,
         1e20},
        {5, "5", 5, true, 5},
        {0, "0", 0, false, 0},
        {2.5, "2.5", 2, true, 2.5},
        {0.1, "0.1", 0, true, 0.1},
        {true, "1", 1, true, 1},
        {false, "0", 0, false, 0},
        {QVariantList{1}, QString(), 0, false, 0},
        {QByteArray("12"), QString(), 0, false, 0},
    };
    TempUserDefaults temp;
    for (const Row& row : rows) {
        // The trace shows the type as well as the value, because rows like "0" and 0 print alike.
        SCOPED_TRACE(row.stored.toString().toStdString() + " / " + row.stored.typeName());
        temp->setValue("k", row.stored);
        EXPECT_EQ(temp->stringForKey("k"), row.string);
        // Null and empty are told apart: "" must give an empty string, while a list must give a
        // null one.
        EXPECT_EQ(temp->stringForKey("k").isNull(), row.string.isNull());
        EXPECT_EQ(temp->integerForKey("k"), row.integer);
        EXPECT_EQ(temp->boolForKey("k"), row.boolean);
        EXPECT_DOUBLE_EQ(temp->doubleForKey("k"), row.real);
    }
    EXPECT_TRUE(temp->stringForKey("absent").isNull());
    // After the loop, "k" holds QByteArray("12"). The dictionary and array getters return empty
    // for a value of another type, while dataForKey hands back the bytes.
    EXPECT_TRUE(temp->dictionaryForKey("k").isEmpty());
    EXPECT_EQ(temp->dataForKey("k"), QByteArray("12"));
    EXPECT_TRUE(temp->arrayForKey("k").isEmpty());
    temp->setValue("k", QVariant()); // setting nothing removes the key
    EXPECT_FALSE(temp->value("k").isValid());
}

// The fragment ends mid-element and holds one entry with an unreadable integer. Entries that
// parsed whole must survive, and the original bytes must be kept in a copy.
TEST(UserDefaults, ADamagedFileKeepsItsReadableValuesAndIsCopiedAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dkvoip.plist");
    // Cut short in the middle of a write: the first two entries are whole, "bad" is no integer.
    const QByteArray damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                               "<dict><key>KUNumber</key><string>13800138000</string>"
                               "<key>bad</key><integer>x1</integer>"
                               "<key>KUId</key><integer>42</integer>"
                               "<key>userName</key><str";
    writeBytes(path, damaged);
    LogCapture log;
    {
        // Loading happens in the constructor: the salvaged entries are available at once, and the
        // damaged file has already been copied aside.
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.stringForKey("KUNumber"), "13800138000");
        EXPECT_EQ(defaults.integerForKey("KUId"), 42);
        // An entry whose value cannot be read is dropped, not kept as a string.
        EXPECT_FALSE(defaults.value("bad").isValid());
        EXPECT_TRUE(defaults.synchronize()); // a read without changes: no second copy

        // The copy's name is the file name plus ".corrupt-" and a UTC stamp made of eight digits,
        // 'T', six digits and 'Z'.
        const QStringList copies = QDir(dir.path()).entryList({"dkvoip.plist.corrupt-*"});
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(QRegularExpression("^dkvoip\\.plist\\.corrupt-\\d{8}T\\d{6}Z$")
                        .match(copies.first())
                        .hasMatch())
            << copies.first().toStdString();
        QFile copy(dir.filePath(copies.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), damaged);

        // Exactly one warning is expected. It names the damaged path, the copy and the log
        // category "dkvoip.foundation".
        const QStringList warnings = log.lines().filter("damaged");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(path));
        EXPECT_TRUE(warnings.first().contains(dir.filePath(copies.first())));
        EXPECT_TRUE(warnings.first().contains("dkvoip.foundation"));

        // A real change makes synchronize rewrite the original path. The file then holds the
        // salvaged values plus the new one, and no further corrupt copy is made.
        defaults.setValue("payState", QVariantMap{{"state", 1}});
        ASSERT_TRUE(defaults.synchronize());
    }
    const QVariantMap rewritten = fileContents(path);
    EXPECT_EQ(rewritten.value("KUNumber"), "13800138000");
    EXPECT_EQ(rewritten.value("KUId"), 42);
    EXPECT_TRUE(rewritten.contains("payState"));
    EXPECT_EQ(QDir(dir.path()).entryList({"dkvoip.plist.corrupt-*"}).size(), 1);
}

// Content that is not a property list at all yields no values but is still copied aside and warned
// about.
TEST(UserDefaults, NotAPropertyListAtAllStartsEmptyAndKeepsTheBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dkvoip.plist");
    writeBytes(path, "[General]\nKUNumber=1\n");
    LogCapture log;
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.value("KUNumber").isValid());
    EXPECT_EQ(QDir(dir.path()).entryList({"dkvoip.plist.corrupt-*"}).size(), 1);
    EXPECT_TRUE(log.contains("damaged"));
}

// No synchronize call is made here. The change is written once the main thread processes events,
// even though the object was created and changed on a thread that has already ended.
TEST(UserDefaults, ChangesReachTheFileOnceTheMainLoopRunsEvenWhenMadeOnAThread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dkvoip.plist");
    std::unique_ptr<UserDefaults> defaults;
    std::thread([&] {
        defaults = std::make_unique<UserDefaults>(path);
        defaults->setValue("KSIPServer", "sip.example.test");
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(fileContents(path).value("KSIPServer"), "sip.example.test");
}

TEST(UserDefaults, ConcurrentWritersFromTwoThreads) {
    TempUserDefaults temp;
    auto writer = [&](const QString& prefix) {
        for (int i = 0; i < 200; ++i) {
            temp->setValue(prefix + QString::number(i), i);
            // Each write is interleaved with a read of a key this same thread wrote earlier: i/2 ≤
            // i.
            temp->integerForKey(prefix + QString::number(i / 2));
        }
    };
    std::thread engine(writer, QStringLiteral("engine/"));
    writer(QStringLiteral("main/"));
    engine.join();
    ASSERT_TRUE(temp->synchronize());
    const QVariantMap stored = fileContents(temp.path());
    // 200 keys per prefix, so 400 means no write from either thread was lost.
    EXPECT_EQ(stored.size(), 400);
    EXPECT_EQ(stored.value("engine/199"), 199);
}
