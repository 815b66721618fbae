// SPDX-License-Identifier: GPL-3.0-or-later
// An address book for tests behind the platform interface: its people, access status and
// answer, a change trigger and a factory that can fail. The handles it makes share its state.
// Main thread; access answers come on a worker thread, as the real ones do.
#pragma once

#include "Platform/AddressBook/AddressBook.h"

#include <QThread>
#include <memory>

class FakeAddressBook {
public:
    FakeAddressBook();
    ~FakeAddressBook();
    FakeAddressBook(const FakeAddressBook&) = delete;
    FakeAddressBook& operator=(const FakeAddressBook&) = delete;

    // Makes handles; null ones while failing.
    platform::AddressBookFactory factory();

    void setPeople(const QList<platform::Person>& people);
    void setStatus(platform::AuthorizationStatus status);
    platform::AuthorizationStatus status() const;
    // What a request answers while the status is NotDetermined (the status then follows).
    void setAccessAnswer(bool granted);
    void setFailing(bool failing);

    // Requests wait until releaseAnswers() while holding.
    void setHoldAnswers(bool hold);
    void releaseAnswers();

    // Runs the change callback registered on the newest live handle, if any.
    void triggerChange();

    int handlesMade() const;
    int liveHandles() const;
    int accessRequests() const;
    QThread* lastAnswerThread() const; // the thread the last answer ran on

    struct State;

private:
    std::shared_ptr<State> state_;
};
