// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the user lets the program read the address book: the stored answer in user defaults
// and the one-time question. request() on the main thread; status() on any thread.
#pragma once

#include "Platform/AddressBook/AddressBook.h"

#include <QPointer>
#include <functional>
#include <vector>

class QMessageBox;

namespace platform {

class AddressBookAccess {
public:
    AddressBookAccess() = default;
    ~AddressBookAccess(); // closes an open question; its callbacks are not answered
    AddressBookAccess(const AddressBookAccess&) = delete;
    AddressBookAccess& operator=(const AddressBookAccess&) = delete;

    // The process's one access state, or a test's replacement (ScopedShared).
    static AddressBookAccess& shared();

    // "AddressBook/Restricted" true gives Restricted; else "AddressBook/AuthorizationStatus".
    static AuthorizationStatus status();

    // A stored answer is given at once; the first request asks the user. Every callback is
    // answered once, on a worker thread.
    void request(std::function<void(bool granted)> callback);

private:
    void answered(bool granted);

    QPointer<QMessageBox> prompt_;
    std::vector<std::function<void(bool)>> waiting_;
};

} // namespace platform
