// SPDX-License-Identifier: GPL-3.0-or-later
// What callers use of the account service: the ten commands, forwarded to HTTPInterface.
// shared() is replaceable for a test's scope (platform::ScopedShared). Every command blocks;
// any thread.
#pragma once

#include "VuDOZAD/PackageInfoResult.h"
#include "VuDOZAD/UserInfoResult.h"

#include <QString>
#include <optional>

class AccountService {
public:
    virtual ~AccountService() = default;
    static AccountService& shared();

    virtual int getRegisterCode(const QString& phone);
    virtual int getOtherCode(const QString& phone);
    virtual int getCode(int type, const QString& phone);
    virtual int checkRegisterCode(const QString& phone, const QString& code);
    virtual int checkOtherCode(const QString& phone, const QString& code);
    virtual int checkCode(int type, const QString& phone, const QString& code);
    virtual std::optional<UserInfoResult> registerAccount(const QString& phone, const QString& code,
                                                          const QString& password);
    virtual int resetPassword(const QString& phone, const QString& newPassword);
    virtual std::optional<UserInfoResult> getUserInfo(const QString& account,
                                                      const QString& password);
    virtual std::optional<PackageInfoResult> getPackageInfo(const QString& uid);
};
