// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/InMemoryCredentialStore.h"

bool InMemoryCredentialStore::store(const QString& account, const QString& secret) {
    const QMutexLocker lock(&mutex_);
    // While failing, nothing is stored and false is returned.
    if (failing_)
        return false;
    secrets_.insert(account, secret);
    return true;
}

QString InMemoryCredentialStore::lookup(const QString& account) {
    const QMutexLocker lock(&mutex_);
    // While failing, a lookup gives null even for an account that is stored.
    return failing_ ? QString() : secrets_.value(account);
}

bool InMemoryCredentialStore::remove(const QString& account) {
    const QMutexLocker lock(&mutex_);
    if (failing_)
        return false;
    // Removing an account that is not there still succeeds.
    secrets_.remove(account);
    return true;
}

void InMemoryCredentialStore::setFailing(bool failing) {
    const QMutexLocker lock(&mutex_);
    failing_ = failing;
}

InMemoryCredentialStore& InMemoryCredentialStore::installed() {
    // A dynamic_cast on a reference throws std::bad_cast if the shared store is some other type.
    return dynamic_cast<InMemoryCredentialStore&>(platform::CredentialStore::shared());
}

void InMemoryCredentialStore::clear() {
    const QMutexLocker lock(&mutex_);
    // Clears the secrets even while failing and leaves the failing flag as it is.
    secrets_.clear();
}

QHash<QString, QString> InMemoryCredentialStore::contents() const {
    const QMutexLocker lock(&mutex_);
    // A copy taken under the lock, unaffected by later changes.
    return secrets_;
}
