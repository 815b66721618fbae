// SPDX-License-Identifier: GPL-3.0-or-later
// The one address-book model: reads the address book after asking for access, turns people
// into contacts filed under "A"-"Z" and "#", keeps the look-up dictionaries and the search
// index in step, and tells the screens after every rebuild. Main thread.
#pragma once

#include "DKVoip/Public/AddressBook/ContactIndex.h"
#include "DKVoip/Public/Model/ZLContact.h"
#include "Platform/AddressBook/AddressBook.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <memory>

class ContactManager : public QObject {
public:
    // Made once, on the platform's address book and the shared search index; a test may put
    // its own model in place with platform::ScopedShared<ContactManager>.
    static ContactManager& sharedContactManager();
    // A model reading handles from `factory` and feeding `index` (which must outlive it);
    // making it runs the first load.
    static std::unique_ptr<ContactManager> create(platform::AddressBookFactory factory,
                                                  ContactIndex& index);
    ~ContactManager() override;

    void getAllContacts();          // (re)load: a new handle, the access question, then a rebuild
    void filterContent();           // rebuild every collection from the current handle
    void handleAddressBookChange(); // the handle's change callback

    // Digits only; 12 or more lose one leading "86", else "17951" or "12593".
    static QString changeString(const QString& text);

    platform::AddressBook* addressBook() const { return addressBook_.get(); }
    bool addressBookCallbackFired() const { return addressBookCallbackFired_; }
    const QStringList& sectionArray() const { return sectionArray_; }
    const QMap<QString, QStringList>& sectionDict() const { return sectionDict_; }
    const QList<ZLContact>& listContacts() const { return listContacts_; }
    const QMap<int, ZLContact>& contactDic() const { return contactDic_; }
    const QHash<QString, ZLContact>& contactPhoneDic() const { return contactPhoneDic_; }

    // One weak delegate, a QObject that implements ContactManagerDelegate; the last one set.
    void setContactManagerDelegate(QObject* delegate) { delegate_ = delegate; }
    QObject* contactManagerDelegate() const { return delegate_; }

private:
    ContactManager(platform::AddressBookFactory factory, ContactIndex& index);
    void accessAnswered(bool granted);

    platform::AddressBookFactory factory_;
    ContactIndex& index_;
    std::unique_ptr<platform::AddressBook> addressBook_;
    bool addressBookCallbackFired_ = false;
    QStringList sectionArray_;
    QMap<QString, QStringList> sectionDict_;
    QList<ZLContact> listContacts_;
    QMap<int, ZLContact> contactDic_;
    QHash<QString, ZLContact> contactPhoneDic_;
    QPointer<QObject> delegate_;
};
