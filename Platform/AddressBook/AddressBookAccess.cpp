// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/AddressBook/AddressBookAccess.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>

namespace platform {

namespace {

// User-defaults keys; status checks the restricted flag before the stored answer.
const QString kStatusKey = QStringLiteral("AddressBook/AuthorizationStatus");
const QString kRestrictedKey = QStringLiteral("AddressBook/Restricted");

// Runs the callback on the global thread pool, so even an answer known at once never runs on the
// caller's stack.
void answerOnWorker(std::function<void(bool)> callback, bool granted) {
    QThreadPool::globalInstance()->start(
        [callback = std::move(callback), granted] { callback(granted); });
}

} // namespace

AddressBookAccess& AddressBookAccess::shared() {
    return sharedOr<AddressBookAccess, AddressBookAccess>();
}

// The QPointer is null once the box closed and deleted itself; without an application object
// nothing is deleted. Waiting callbacks are dropped unanswered.
AddressBookAccess::~AddressBookAccess() {
    if (prompt_ && QCoreApplication::instance())
        delete prompt_.data();
}

AuthorizationStatus AddressBookAccess::status() {
    UserDefaults& defaults = UserDefaults::shared();
    if (defaults.boolForKey(kRestrictedKey))
        return AuthorizationStatus::Restricted;
    // Only the stored values 2 and 3 count; an absent key, 0, 1 or anything else reads as
    // NotDetermined.
    switch (defaults.integerForKey(kStatusKey)) {
    case int(AuthorizationStatus::Denied):
        return AuthorizationStatus::Denied;
    case int(AuthorizationStatus::Authorized):
        return AuthorizationStatus::Authorized;
    default:
        return AuthorizationStatus::NotDetermined;
    }
}

void AddressBookAccess::request(std::function<void(bool granted)> callback) {
    const AuthorizationStatus current = status();
    if (current != AuthorizationStatus::NotDetermined) {
        answerOnWorker(std::move(callback), current == AuthorizationStatus::Authorized);
        return;
    }
    // While the question is open, later requests only join waiting_ and get the same answer when
    // it closes.
    waiting_.push_back(std::move(callback));
    if (prompt_)
        return;
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("通讯录"),
                                QStringLiteral("“ZOdu”想访问您的通讯录"));
    QPushButton* deny = box->addButton(QStringLiteral("不允许"), QMessageBox::RejectRole);
    QPushButton* allow = box->addButton(QStringLiteral("好"), QMessageBox::AcceptRole);
    box->setDefaultButton(allow);
    box->setEscapeButton(deny);
    // The box deletes itself after closing, and the connection made with box as its context goes
    // with it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [this, box, allow] { answered(box->clickedButton() == allow); });
    prompt_ = box;
    // open() returns at once; the answer arrives later through finished.
    box->open();
}

void AddressBookAccess::answered(bool granted) {
    // Stored before the callbacks run, so every later request gets this answer without a new
    // prompt.
    UserDefaults::shared().setValue(
        kStatusKey, int(granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied));
    prompt_ = nullptr;
    // std::exchange empties waiting_ before the callbacks are queued, so each one is answered
    // exactly once.
    for (auto& callback : std::exchange(waiting_, {}))
        answerOnWorker(std::move(callback), granted);
}

} // namespace platform
