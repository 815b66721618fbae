// SPDX-License-Identifier: GPL-3.0-or-later
// A credential store in process memory, installed by the test main as the shared store and
// emptied before every test, so that no test reaches a real keyring. Can be told to fail.
// Thread-safe.
#pragma once

#include "Platform/Keychain/CredentialStore.h"

#include <QHash>
#include <QMutex>

class InMemoryCredentialStore : public platform::CredentialStore {
public:
    bool store(const QString& account, const QString& secret) override;
    QString lookup(const QString& account) override;
    bool remove(const QString& account) override;

    // While set, every call fails as a missing Secret Service would (lookups give null).
    void setFailing(bool failing);
    // The one the test main installed (CredentialStore::shared() unless a test replaced it).
    static InMemoryCredentialStore& installed();
    void clear();
    QHash<QString, QString> contents() const;

private:
    mutable QMutex mutex_;
    QHash<QString, QString> secrets_;
    bool failing_ = false;
};
