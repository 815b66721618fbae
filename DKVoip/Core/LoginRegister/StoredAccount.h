// SPDX-License-Identifier: GPL-3.0-or-later
// Stores an account the service answered for: user id, telephony number, mobile number and
// password, then remembers the mobile number for the login screen. Main thread.
#pragma once

#include <QString>

class UserInfoResult;

class StoredAccount {
public:
    static void save(const UserInfoResult& result, const QString& password);
};
