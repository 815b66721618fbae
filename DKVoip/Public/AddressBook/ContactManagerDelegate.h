// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen implements to hear that the address-book model has rebuilt. Main thread.
#pragma once

#include "DKVoip/Public/Model/ZLContact.h"

#include <QList>

class ContactManager;

class ContactManagerDelegate {
public:
    virtual ~ContactManagerDelegate() = default;
    // After every rebuild; `listContacts` is the model's list (always empty, never absent).
    virtual void AllContactsArrived(ContactManager* manager, const QList<ZLContact>& listContacts) {
        Q_UNUSED(manager);
        Q_UNUSED(listContacts);
    }
};
