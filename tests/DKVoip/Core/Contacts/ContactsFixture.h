// SPDX-License-Identifier: GPL-3.0-or-later
// The contact screens' world for tests: the screen harness, the real address-book model and
// search index over a fake address book, a call-history store in a temp folder and a
// recording call opener. Main thread only.
#pragma once

#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/AddressBook/SearchCoreContactIndex.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Deployment.h"
#include "support/FakeAddressBook.h"
#include "support/FakeVoIPEngine.h"
#include "support/NotificationSpy.h"
#include "support/QtPrinters.h"
#include "support/ui/ScreenHarness.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline platform::Person person(qint32 id, const QString& last, const QString& first,
                               const QStringList& phones) {
    platform::Person p;
    p.recordID = id;
    p.lastName = last;
    p.firstName = first;
    p.phones = phones;
    return p;
}

// 张三 (two numbers), 王五, a nameless one with a number, a nameless one without, Mary Moss
// (sharing 张三's second number).
inline QList<platform::Person> somePeople() {
    return {person(1, "张", "三", {"13800138000", "13900139000"}),
            person(2, "王", "五", {"13611112222"}), person(3, "", "", {"+86 186 0000 1111"}),
            person(4, "", "", {}), person(5, "Moss", "Mary", {"13900139000"})};
}

// The repository's test values, in a copy only the owner may read, as the reader demands.
inline std::unique_ptr<platform::Deployment> readDeployment(const QTemporaryDir& dir) {
    const QString path = dir.filePath("deployment.plist");
    QFile::copy(qEnvironmentVariable("DKVOIP_DEPLOYMENT"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return std::make_unique<platform::Deployment>(path);
}

class ContactsFixture : public ::testing::Test {
protected:
    ContactsFixture() {
        engine.setOnline(true);
        harness.clock().setNowMs(QDateTime(QDate(2026, 3, 10), QTime(15, 0)).toMSecsSinceEpoch());
    }
    // Makes the model over `people` with the status; waits for its first rebuild when allowed.
    void
    makeModel(const QList<platform::Person>& people,
              platform::AuthorizationStatus status = platform::AuthorizationStatus::Authorized) {
        book.setPeople(people);
        book.setStatus(status);
        book.setAccessAnswer(status == platform::AuthorizationStatus::Authorized);
        model = ContactManager::create(book.factory(), index);
        modelScope = std::make_unique<platform::ScopedShared<ContactManager>>(*model);
        if (status == platform::AuthorizationStatus::Authorized)
            EXPECT_TRUE(rebuilds.waitForCount(1));
    }
    void rebuildWith(const QList<platform::Person>& people) {
        const int before = rebuilds.count();
        book.setPeople(people);
        book.triggerChange();
        EXPECT_TRUE(rebuilds.waitForCount(before + 1));
        QCoreApplication::processEvents();
    }

    ScreenHarness harness;
    QTemporaryDir dir;
    std::unique_ptr<DKDatabase> store = DKDatabase::open(dir.filePath("ZLCall.db"));
    platform::ScopedShared<DKDatabase> storeScope{*store};
    SearchCoreManager search{platform::Bundle::main().pathForResource(
        QStringLiteral("multipy_unicode"), QStringLiteral("dat"))};
    platform::ScopedShared<SearchCoreManager> searchScope{search};
    FakeVoIPEngine engine;
    platform::ScopedShared<VoIPEngine> engineScope{engine};
    // The call screen reads its service numbers from the deployment file.
    std::unique_ptr<platform::Deployment> deployment = readDeployment(dir);
    platform::ScopedShared<platform::Deployment> deploymentScope{*deployment};
    FakeAddressBook book;
    SearchCoreContactIndex index;
    NotificationSpy rebuilds{QStringLiteral("ABAddressBookGet")};
    std::unique_ptr<ContactManager> model;
    std::unique_ptr<platform::ScopedShared<ContactManager>> modelScope;
};
