// SPDX-License-Identifier: GPL-3.0-or-later
// The contact index of the running program: each call goes to the shared search index
// (SearchCoreManager::share(), or a test's replacement of it). Main thread.
#pragma once

#include "DKVoip/Public/AddressBook/ContactIndex.h"

class SearchCoreContactIndex : public ContactIndex {
public:
    void AddContact(int recordId, const QString& name, const QStringList& phones) override;
    void ReplaceContact(int recordId, const QString& name, const QStringList& phones) override;
    void DeleteContact(int recordId) override;
    void ContactsFiled() override;
};
