// SPDX-License-Identifier: GPL-3.0-or-later
// Credentials in the desktop's Secret Service (libsecret, schema "dkvoip.Password", attribute
// "account", default collection). Without a Secret Service each call fails with a warning that
// names the account and the D-Bus error, never the secret. Blocking; any thread.
#pragma once

#include "Platform/Keychain/CredentialStore.h"

namespace platform {

class SecretServiceCredentialStore : public CredentialStore {
public:
    bool store(const QString& account, const QString& secret) override;
    QString lookup(const QString& account) override;
    bool remove(const QString& account) override;
};

} // namespace platform
