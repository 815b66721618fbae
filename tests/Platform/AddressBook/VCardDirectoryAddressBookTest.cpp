// SPDX-License-Identifier: GPL-3.0-or-later
// The vCard folder on real files: order, stable ids, limits, and the change watcher.
#include "Platform/AddressBook/VCardDirectoryAddressBook.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TempUserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::Person;
using platform::VCardDirectoryAddressBook;

// Builds a minimal vCard 3.0 with the last name in N; an empty uid or tel leaves that line out.
QByteArray card(const QString& last, const QString& uid = {}, const QString& tel = {}) {
    QByteArray text = "BEGIN:VCARD\nVERSION:3.0\nN:" + last.toUtf8() + ";\n";
    if (!uid.isEmpty())
        text += "UID:" + uid.toUtf8() + "\n";
    if (!tel.isEmpty())
        text += "TEL:" + tel.toUtf8() + "\n";
    return text + "END:VCARD\n";
}

// Contacts live in a folder and the id map in a file beside it, both under one temporary
// directory. defaults isolates the AddressBook/Directory setting used below.
class VCardDirectoryTest : public ::testing::Test {
protected:
    QString folder() const { return dir.filePath(QStringLiteral("contacts")); }
    QString idMap() const { return dir.filePath(QStringLiteral("ids.plist")); }

    void write(const QString& name, const QByteArray& bytes) {
        // mkpath makes the folder on the first write and does nothing afterwards.
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(name));
        // Truncate, so rewriting a file replaces its cards rather than leaving old bytes past the
        // new end.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void remove(const QString& name) { QFile::remove(QDir(folder()).filePath(name)); }

    // Each call builds a new handle over the same folder and id map, so two calls in a row behave
    // like a restart.
    std::unique_ptr<VCardDirectoryAddressBook> open() {
        return VCardDirectoryAddressBook::create(folder(), idMap());
    }
    // "last:id" per person, as listed.
    QStringList people() {
        QStringList list;
        for (const Person& person : open()->copyAllPeople())
            list.append(QStringLiteral("%1:%2").arg(person.lastName).arg(person.recordID));
        return list;
    }

    TempUserDefaults defaults;
    QTemporaryDir dir;
};

// Only .vcf and .vcard files count, with the extension in any case, read in file name order, and
// cards in one file take ids in their order. So a.VCF, then b.vcf's two cards, then c.vcard get
// ids 1 to 4, and notes.txt is ignored.
TEST_F(VCardDirectoryTest, ReadsEveryCardFileInNameOrder) {
    write(QStringLiteral("b.vcf"), card(QStringLiteral("B1")) + card(QStringLiteral("B2")));
    write(QStringLiteral("a.VCF"), card(QStringLiteral("A")));
    write(QStringLiteral("c.vcard"), card(QStringLiteral("C"), {}, QStringLiteral("+86 1")));
    write(QStringLiteral("notes.txt"), card(QStringLiteral("NotACard")));
    EXPECT_EQ(people(), (QStringList{QStringLiteral("A:1"), QStringLiteral("B1:2"),
                                     QStringLiteral("B2:3"), QStringLiteral("C:4")}));
    EXPECT_EQ(open()->copyAllPeople().last().phones, QStringList{QStringLiteral("+86 1")});
}

TEST_F(VCardDirectoryTest, IdsStayWithTheirCardsAndAreNeverGivenTwice) {
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Ann"), QStringLiteral("u-ann")) +
                                       card(QStringLiteral("Bob"), QStringLiteral("u-bob")));
    write(QStringLiteral("b.vcf"), card(QStringLiteral("Cy")) + card(QStringLiteral("Di")));
    const QStringList first{QStringLiteral("Ann:1"), QStringLiteral("Bob:2"),
                            QStringLiteral("Cy:3"), QStringLiteral("Di:4")};
    EXPECT_EQ(people(), first);
    EXPECT_EQ(people(), first); // a rebuild, and a fresh handle on the same map: a restart

    // A new card in front of the others: UIDs keep their ids, the newcomer gets a new one.
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Eve"), QStringLiteral("u-eve")) +
                                       card(QStringLiteral("Ann"), QStringLiteral("u-ann")) +
                                       card(QStringLiteral("Bob"), QStringLiteral("u-bob")));
    // Eve is first in a.vcf but lists last with the new id 5, so the listing follows ids here. The
    // cards with UIDs keep their ids.
    EXPECT_EQ(people(),
              (QStringList{QStringLiteral("Ann:1"), QStringLiteral("Bob:2"), QStringLiteral("Cy:3"),
                           QStringLiteral("Di:4"), QStringLiteral("Eve:5")}));

    // Bob goes; whoever comes next never gets his id.
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Eve"), QStringLiteral("u-eve")) +
                                       card(QStringLiteral("Ann"), QStringLiteral("u-ann")));
    write(QStringLiteral("c.vcf"), card(QStringLiteral("Fay"), QStringLiteral("u-fay")));
    // Bob's id 2 is retired: Fay, who is new, gets 6, and nobody is listed with 2.
    EXPECT_EQ(people(),
              (QStringList{QStringLiteral("Ann:1"), QStringLiteral("Cy:3"), QStringLiteral("Di:4"),
                           QStringLiteral("Eve:5"), QStringLiteral("Fay:6")}));
}

// Two cards share the UID same, so UID cannot tell them apart. These cards, like Z with no UID,
// are keyed by file name and their position in the file.
TEST_F(VCardDirectoryTest, CardsWithoutAUniqueUidAreKeyedByFileAndPosition) {
    write(QStringLiteral("a.vcf"), card(QStringLiteral("X"), QStringLiteral("same")) +
                                       card(QStringLiteral("Y"), QStringLiteral("same")) +
                                       card(QStringLiteral("Z")));
    EXPECT_EQ(people(),
              (QStringList{QStringLiteral("X:1"), QStringLiteral("Y:2"), QStringLiteral("Z:3")}));
    // Renamed in place: position 2 of a.vcf is still the same record.
    write(QStringLiteral("a.vcf"), card(QStringLiteral("X"), QStringLiteral("same")) +
                                       card(QStringLiteral("Y"), QStringLiteral("same")) +
                                       card(QStringLiteral("Zed")));
    // Z becomes Zed at the same position and keeps id 3.
    EXPECT_EQ(people().last(), QStringLiteral("Zed:3"));
}

TEST_F(VCardDirectoryTest, ADamagedIdMapIsKeptAsideAndStartedAnew) {
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Ann"), QStringLiteral("u-ann")));
    {
        QFile map(idMap());
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // An unfinished plist, so reading the map fails.
        map.write("<plist><dict><key>next</key>not closed");
    }
    LogCapture log;
    // The damaged map is moved aside under a damaged- suffix and logged, and ids start again from
    // 1.
    EXPECT_EQ(people(), QStringList{QStringLiteral("Ann:1")});
    EXPECT_TRUE(log.contains(QStringLiteral("is damaged")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("ids.plist.damaged-*")}).size(), 1);
    EXPECT_EQ(people(), QStringList{QStringLiteral("Ann:1")}); // the new map was saved
}

TEST_F(VCardDirectoryTest, FilesAreOnlyReadAndOversizedOnesSkipped) {
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Ann")));
    // One card plus kMaxFileBytes newlines puts the file past the size limit, so it is skipped and
    // named in the log.
    write(QStringLiteral("big.vcf"),
          card(QStringLiteral("Big")) + QByteArray(VCardDirectoryAddressBook::kMaxFileBytes, '\n'));
    // Hashes each file's bytes and modification time, so an unchanged hash after listing shows the
    // book wrote and touched nothing.
    const auto hash = [&] {
        QCryptographicHash sum(QCryptographicHash::Sha256);
        for (const QFileInfo& info : QDir(folder()).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                sum.addData(file.readAll());
            sum.addData(info.lastModified().toString(Qt::ISODateWithMs).toUtf8());
        }
        return sum.result();
    };
    const QByteArray before = hash();
    LogCapture log;
    EXPECT_EQ(people(), QStringList{QStringLiteral("Ann:1")});
    EXPECT_TRUE(log.contains(QStringLiteral("big.vcf")));
    EXPECT_EQ(hash(), before);
}

TEST_F(VCardDirectoryTest, AFolderThatCannotBeMadeGivesNoHandle) {
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Ann")));
    LogCapture log;
    const QString notAFolder = QDir(folder()).filePath(QStringLiteral("a.vcf"));
    // A path that is a regular file, or lies under one, cannot become the folder, so create gives
    // nullptr and logs why.
    EXPECT_EQ(VCardDirectoryAddressBook::create(notAFolder, idMap()), nullptr);
    EXPECT_EQ(VCardDirectoryAddressBook::create(notAFolder + QStringLiteral("/sub"), idMap()),
              nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("cannot be made or read")));
}

TEST_F(VCardDirectoryTest, TheFolderComesFromTheSettingElseTheDataFolder) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a setting, the folder and id map default to paths under the app data location.
    EXPECT_EQ(VCardDirectoryAddressBook::defaultDirectory(), data + QStringLiteral("/contacts"));
    EXPECT_EQ(VCardDirectoryAddressBook::defaultIdMapPath(),
              data + QStringLiteral("/addressbook-ids.plist"));

    // Once AddressBook/Directory is set, the generic AddressBook::create reads that folder.
    defaults->setValue(QStringLiteral("AddressBook/Directory"), folder());
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Ann")));
    const std::unique_ptr<platform::AddressBook> book = platform::AddressBook::create();
    ASSERT_NE(book, nullptr);
    const QList<Person> people = book->copyAllPeople();
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.first().lastName, QStringLiteral("Ann"));
}

TEST_F(VCardDirectoryTest, WritesInTheFolderGiveOneDebouncedCallbackEach) {
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Ann")));
    std::unique_ptr<VCardDirectoryAddressBook> book = open();
    int calls = 0;
    book->registerExternalChange([&] {
        // Callbacks are delivered on the main thread.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        ++calls;
    });
    // Waits until at least the expected number of calls have arrived, then three debounce periods
    // more, so a late extra call would still be caught.
    const auto settleOn = [&](int expected) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= expected; }, 5000));
        QTest::qWait(3 * VCardDirectoryAddressBook::kDebounceMs);
        EXPECT_EQ(calls, expected);
    };

    write(QStringLiteral("b.vcf"), card(QStringLiteral("Bob")));
    settleOn(1);

    // The debounce merges five writes made close together into a single callback.
    for (int i = 0; i < 5; ++i) // a burst over an existing file and a new one
        write(i % 2 ? QStringLiteral("a.vcf") : QStringLiteral("c.vcf"),
              card(QStringLiteral("V%1").arg(i)));
    settleOn(2);

    // c.vcf was created during the burst, and a later write to it must still be seen, so the
    // watcher has picked up the new file.
    write(QStringLiteral("c.vcf"), card(QStringLiteral("Later"))); // a file added in the burst
    settleOn(3);

    // After unregistering, even removing a file brings no callback.
    book->unregisterExternalChange();
    remove(QStringLiteral("c.vcf"));
    QTest::qWait(3 * VCardDirectoryAddressBook::kDebounceMs);
    EXPECT_EQ(calls, 3);
}

// The callback destroys the handle that is running it. The test passes when this does not crash
// and book is left null.
TEST_F(VCardDirectoryTest, TheCallbackMayReleaseItsOwnHandle) {
    std::unique_ptr<VCardDirectoryAddressBook> book = open();
    bool called = false;
    book->registerExternalChange([&] {
        called = true;
        book.reset(); // what the model does when it makes a new handle
    });
    write(QStringLiteral("a.vcf"), card(QStringLiteral("Ann")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return called; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(book, nullptr);
}

} // namespace
