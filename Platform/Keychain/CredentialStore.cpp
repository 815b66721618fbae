// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Keychain/CredentialStore.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Keychain/SecretServiceCredentialStore.h"

namespace platform {

// Returns the instance that sharedOr yields, with SecretServiceCredentialStore as the fallback
// type; the caller gets a reference and owns nothing.
CredentialStore& CredentialStore::shared() {
    return sharedOr<CredentialStore, SecretServiceCredentialStore>();
}

} // namespace platform
