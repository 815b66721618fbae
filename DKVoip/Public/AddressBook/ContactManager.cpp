// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/AddressBook/ContactManager.h"

#include "DKVoip/Public/AddressBook/ContactManagerDelegate.h"
#include "DKVoip/Public/AddressBook/PinyinFirstLetter.h"
#include "DKVoip/Public/AddressBook/SearchCoreContactIndex.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Shared.h"

#include <QCoreApplication>

namespace {

const QString kSectionTitles = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ#");

// Falls back from "last first" (just the first name when there is no last name) to the
// organization, then to a single space, so the name is never empty and filterContent can read its
// first character.
QString displayName(const platform::Person& person) {
    QString name = person.lastName.isEmpty()
                       ? person.firstName
                       : QStringLiteral("%1 %2").arg(person.lastName, person.firstName);
    if (name.isEmpty())
        name = person.organization;
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

} // namespace

ContactManager& ContactManager::sharedContactManager() {
    return platform::sharedOrMade<ContactManager>([] {
        // A function-local static, so the index reference the manager keeps stays valid after this
        // lambda returns.
        static SearchCoreContactIndex searchIndex;
        return create([] { return platform::AddressBook::create(); }, searchIndex);
    });
}

std::unique_ptr<ContactManager> ContactManager::create(platform::AddressBookFactory factory,
                                                       ContactIndex& index) {
    // The constructor is private, so every model is made here and starts its first load before it
    // is returned.
    std::unique_ptr<ContactManager> manager(new ContactManager(std::move(factory), index));
    manager->addressBookCallbackFired_ = false;
    manager->getAllContacts();
    return manager;
}

ContactManager::ContactManager(platform::AddressBookFactory factory, ContactIndex& index)
    : factory_(std::move(factory)), index_(index) {}

ContactManager::~ContactManager() {
    // The change callback captures this, so it is removed before the handle is destroyed with the
    // members.
    if (addressBook_)
        addressBook_->unregisterExternalChange();
}

void ContactManager::getAllContacts() {
    if (addressBookCallbackFired_)
        addressBookCallbackFired_ = false;
    std::unique_ptr<platform::AddressBook> handle = factory_();
    // A factory that gives no handle leaves the current handle and every collection as they were.
    if (!handle)
        return;
    // The old handle's callback is removed before that handle is released, so only the new handle
    // can trigger a reload.
    if (addressBook_)
        addressBook_->unregisterExternalChange();
    addressBook_ = std::move(handle); // releases the old handle
    addressBook_->registerExternalChange([this] { handleAddressBookChange(); });
    // The answer comes on a worker thread; only the main thread touches the model, and only
    // while it exists.
    QPointer<ContactManager> model(this);
    addressBook_->requestAccess([model = std::move(model)](bool granted) mutable {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model = std::move(model), granted] {
                if (model)
                    model->accessAnswered(granted);
            },
            Qt::QueuedConnection);
    });
}

void ContactManager::accessAnswered(bool granted) {
    // A denial leaves the last rebuild's collections in place.
    if (!granted)
        return;
    listContacts_ = {};
    sectionArray_ = {};
    sectionDict_ = {};
    filterContent();
}

void ContactManager::handleAddressBookChange() {
    addressBookCallbackFired_ = true;
    getAllContacts();
}

void ContactManager::filterContent() {
    // Without a handle, or with access not authorized, nothing is cleared and no one is told.
    if (!addressBook_ ||
        addressBook_->authorizationStatus() != platform::AuthorizationStatus::Authorized)
        return;
    const QList<platform::Person> people = addressBook_->copyAllPeople();

    listContacts_.clear();
    sectionDict_.clear();
    sectionArray_.clear();
    // All 27 section keys exist after each rebuild, empty or not, in A to Z then # order.
    for (const QChar title : kSectionTitles) {
        sectionArray_.append(QString(title));
        sectionDict_.insert(QString(title), {});
    }

    // Each person still present is removed from this copy, so what is left afterwards are the
    // records gone since the last rebuild. Example: before {1, 2, 3}, now {2, 3, 4}: 2 and 3 are
    // replaced, 4 is added, 1 is deleted.
    QMap<int, ZLContact> oldIds = contactDic_;
    QMap<int, ZLContact> ids;
    QHash<QString, ZLContact> numbers;
    for (const platform::Person& person : people) {
        ZLContact contact;
        contact.recordID = person.recordID;
        contact.name = displayName(person);
        for (const QString& phone : person.phones)
            contact.phoneArray.append(changeString(phone));

        if (!oldIds.isEmpty() && oldIds.contains(contact.recordID)) {
            index_.ReplaceContact(contact.recordID, contact.name, contact.phoneArray);
            oldIds.remove(contact.recordID);
        } else {
            index_.AddContact(contact.recordID, contact.name, contact.phoneArray);
        }
        ids.insert(contact.recordID, contact);
        // A number shared by two people maps to the one read later.
        for (const QString& number : std::as_const(contact.phoneArray))
            numbers.insert(number, contact);

        // A Chinese first character gives its lower-case table letter, upper-cased here; a space,
        // digit, punctuation mark or surrogate gives "#".
        const QString section(pinyinFirstLetter(contact.name.at(0).unicode()).toUpper());
        sectionDict_[section].append(QString::number(contact.recordID));
    }
    for (auto it = oldIds.cbegin(); it != oldIds.cend(); ++it)
        index_.DeleteContact(it.key());
    // Called once per rebuild, after all adds, replaces and deletes.
    index_.ContactsFiled();

    // The look-up maps are swapped in only after the index has been updated.
    contactDic_ = ids;
    contactPhoneDic_ = numbers;

    // Skipped when the weak pointer is null or the object does not implement
    // ContactManagerDelegate.
    if (auto* delegate = dynamic_cast<ContactManagerDelegate*>(delegate_.data()))
        delegate->AllContactsArrived(this, listContacts_);
    // Posted on every rebuild, with or without a delegate.
    platform::NotificationCenter::shared().post(QStringLiteral("ABAddressBookGet"));
}

QString ContactManager::changeString(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    // Only ASCII 0 to 9 survive; spaces, dashes, plus signs and other scripts' digits are dropped.
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    // Only 12 or more digits lose a prefix, and at most one, with "86" tried first. Example: "+86
    // 123 4567 8901" gives "8612345678901" (13 digits), then "12345678901"; the 11-digit
    // "86123456789" stays as it is.
    if (digits.size() >= 12) {
        if (digits.startsWith(QLatin1String("86")))
            digits.remove(0, 2);
        else if (digits.startsWith(QLatin1String("17951")) ||
                 digits.startsWith(QLatin1String("12593")))
            digits.remove(0, 5);
    }
    return digits;
}
