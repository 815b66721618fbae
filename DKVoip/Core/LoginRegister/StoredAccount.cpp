// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/StoredAccount.h"

#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "VuDOZAD/UserInfoResult.h"

void StoredAccount::save(const UserInfoResult& result, const QString& password) {
    // Each field goes to UConfig one at a time with the password exactly as given, and saveZLUser
    // runs last.
    UConfig::setUID(result.strUID());
    UConfig::setUNumber(result.strNumber());
    UConfig::setPNumber(result.strPhone());
    UConfig::setPassword(password);
    UConfig::saveZLUser();
}
