// SPDX-License-Identifier: GPL-3.0-or-later
// What the address-book model needs of the platform: a handle on the user's address book,
// the access question and the external-change callback. Handles live on the main thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

struct Person {
    qint32 recordID = 0;
    QString firstName;    // empty when absent
    QString lastName;     // empty when absent
    QString organization; // empty when absent
    QStringList phones;   // every number, in the book's order
};

enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3
};

class AddressBook {
public:
    virtual ~AddressBook() = default;

    // A handle on the user's address book, or null when none can be made.
    static std::unique_ptr<AddressBook> create();

    virtual AuthorizationStatus authorizationStatus() const = 0;
    // Answered once, on a worker thread, never on the caller's stack.
    virtual void requestAccess(std::function<void(bool granted)> callback) = 0;
    // Every person, by ascending record id.
    virtual QList<Person> copyAllPeople() = 0;
    // One callback, run on the main thread after the book changed outside the program.
    virtual void registerExternalChange(std::function<void()> callback) = 0;
    virtual void unregisterExternalChange() = 0;
};

using AddressBookFactory = std::function<std::unique_ptr<AddressBook>()>;

} // namespace platform
