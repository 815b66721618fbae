// SPDX-License-Identifier: GPL-3.0-or-later
// Protected storage for secrets by account name. Blocking; any thread.
#pragma once

#include <QString>

namespace platform {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The Secret Service store, or the test's replacement.
    static CredentialStore& shared();

    virtual bool store(const QString& account, const QString& secret) = 0;
    virtual QString lookup(const QString& account) = 0; // null when absent or unavailable
    virtual bool remove(const QString& account) = 0;
};

} // namespace platform
