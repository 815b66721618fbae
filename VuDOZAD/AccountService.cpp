// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/AccountService.h"

#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/HTTPInterface.h"

// Returns the instance that platform::sharedOr gives for AccountService, which is passed as both
// the requested and the fallback type. Every command below is reached through it.
AccountService& AccountService::shared() {
    return platform::sharedOr<AccountService, AccountService>();
}

// Forwards unchanged to HTTPInterface, which asks with type 3. The int is the command's result
// code: 1 on success, and -1 when nothing was sent.
int AccountService::getRegisterCode(const QString& phone) {
    return HTTPInterface::getRegisterCode(phone);
}

// Same as getRegisterCode, but HTTPInterface uses type 2.
int AccountService::getOtherCode(const QString& phone) {
    return HTTPInterface::getOtherCode(phone);
}

int AccountService::getCode(int type, const QString& phone) {
    return HTTPInterface::getCode(type, phone);
}

int AccountService::checkRegisterCode(const QString& phone, const QString& code) {
    return HTTPInterface::checkRegisterCode(phone, code);
}

int AccountService::checkOtherCode(const QString& phone, const QString& code) {
    return HTTPInterface::checkOtherCode(phone, code);
}

int AccountService::checkCode(int type, const QString& phone, const QString& code) {
    return HTTPInterface::checkCode(type, phone, code);
}

// Runs HTTPInterface's register-then-password flow. An empty optional means nothing was sent or
// the reply had no readable result.
std::optional<UserInfoResult> AccountService::registerAccount(const QString& phone,
                                                              const QString& code,
                                                              const QString& password) {
    return HTTPInterface::registerAccount(phone, code, password);
}

int AccountService::resetPassword(const QString& phone, const QString& newPassword) {
    return HTTPInterface::resetPassword(phone, newPassword);
}

// The commands are virtual, so a test double can answer any of them without a network.
std::optional<UserInfoResult> AccountService::getUserInfo(const QString& account,
                                                          const QString& password) {
    return HTTPInterface::getUserInfo(account, password);
}

std::optional<PackageInfoResult> AccountService::getPackageInfo(const QString& uid) {
    return HTTPInterface::getPackageInfo(uid);
}
