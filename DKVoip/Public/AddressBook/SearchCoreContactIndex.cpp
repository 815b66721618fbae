// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/AddressBook/SearchCoreContactIndex.h"

#include "DKVoip/Public/SearchCore/SearchCoreManager.h"

void SearchCoreContactIndex::AddContact(int recordId, const QString& name,
                                        const QStringList& phones) {
    // The manager calls this for record IDs that it did not file in its previous rebuild.
    SearchCoreManager::share().AddContact(recordId, name, phones);
}

void SearchCoreContactIndex::ReplaceContact(int recordId, const QString& name,
                                            const QStringList& phones) {
    // Called for record IDs that were filed in the previous rebuild and are still present.
    SearchCoreManager::share().ReplaceContact(recordId, name, phones);
}

void SearchCoreContactIndex::DeleteContact(int recordId) {
    // Called for record IDs from the previous rebuild that are gone.
    SearchCoreManager::share().DeleteContact(recordId);
}

void SearchCoreContactIndex::ContactsFiled() {
    // Runs once per rebuild, after every add, replace and delete of that rebuild.
    SearchCoreManager::share().PrepareSearch();
}
