// SPDX-License-Identifier: GPL-3.0-or-later
// What the contact screens read, for tests and scenes: the real address-book model and search
// index over a fake address book, and a call-history store in a temporary folder, each
// installed as the shared instance while the world lives. Make it after the screen harness.
// Main thread only.
#pragma once

#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/AddressBook/SearchCoreContactIndex.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Shared.h"
#include "support/FakeAddressBook.h"
#include "support/NotificationSpy.h"

#include <QCoreApplication>
#include <QTemporaryDir>

inline platform::Person person(qint32 id, const QString& last, const QString& first,
                               const QStringList& phones) {
    platform::Person p;
    p.recordID = id;
    p.lastName = last;
    p.firstName = first;
    p.phones = phones;
    return p;
}

class ContactsWorld {
public:
    // Makes the model over `people` with the status; when access is granted, true once its
    // first rebuild is done.
    bool
    makeModel(const QList<platform::Person>& people,
              platform::AuthorizationStatus status = platform::AuthorizationStatus::Authorized) {
        const bool granted = status == platform::AuthorizationStatus::Authorized;
        book.setPeople(people);
        book.setStatus(status);
        book.setAccessAnswer(granted);
        model = ContactManager::create(book.factory(), index);
        modelScope = std::make_unique<platform::ScopedShared<ContactManager>>(*model);
        return !granted || rebuilds.waitForCount(1);
    }
    // The book's people replaced as an outside change; true once the model has rebuilt.
    bool rebuildWith(const QList<platform::Person>& people) {
        const int before = rebuilds.count();
        book.setPeople(people);
        book.triggerChange();
        const bool rebuilt = rebuilds.waitForCount(before + 1);
        QCoreApplication::processEvents();
        return rebuilt;
    }

    QTemporaryDir dir;
    std::unique_ptr<DKDatabase> store = DKDatabase::open(dir.filePath("ZLCall.db"));
    platform::ScopedShared<DKDatabase> storeScope{*store};
    SearchCoreManager search{platform::Bundle::main().pathForResource(
        QStringLiteral("multipy_unicode"), QStringLiteral("dat"))};
    platform::ScopedShared<SearchCoreManager> searchScope{search};
    FakeAddressBook book;
    SearchCoreContactIndex index;
    NotificationSpy rebuilds{QStringLiteral("ABAddressBookGet")};
    std::unique_ptr<ContactManager> model;
    std::unique_ptr<platform::ScopedShared<ContactManager>> modelScope;
};
