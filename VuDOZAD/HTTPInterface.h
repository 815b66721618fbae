// SPDX-License-Identifier: GPL-3.0-or-later
// The vendor's account service: each command signs an ordered list of query pairs, sends one
// blocking GET through KXHttpRequest and answers a result code (1 = success) or a reply model.
// Endpoints and keys are deployment settings ("account.commandURL", "account.tokenURL",
// "account.signingKey", "account.passwordKey"). A missing argument or setting sends nothing
// and answers -1 or nothing. Stateless; any thread, several at once; every command blocks.
#pragma once

#include "VuDOZAD/PackageInfoResult.h"
#include "VuDOZAD/UserInfoResult.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class HTTPInterface {
public:
    static int getRegisterCode(const QString& phone);
    static int getOtherCode(const QString& phone);
    static int getCode(int type, const QString& phone);
    static int checkRegisterCode(const QString& phone, const QString& code);
    static int checkOtherCode(const QString& phone, const QString& code);
    static int checkCode(int type, const QString& phone, const QString& code);
    // Register-or-login, then (on success) the password step, whose code becomes resultCode.
    static std::optional<UserInfoResult> registerAccount(const QString& phone, const QString& code,
                                                         const QString& password);
    static int resetPassword(const QString& phone, const QString& newPassword);
    static std::optional<UserInfoResult> getUserInfo(const QString& account,
                                                     const QString& password);
    static std::optional<PackageInfoResult> getPackageInfo(const QString& uid);

    // Percent-encodes every UTF-8 byte but ASCII letters, digits, "-", ".", "_", "~".
    static QString urlEncode(const QString& text);
    static QString urlDecode(const QString& text);
    // The wrapped password: DES of the upper-case MD5 hex under the wrapping key; null without
    // a usable key.
    static QString des(const QString& password);
    // XOR of the MD5 digests of the signing strings, 32 lower-case hex digits.
    static QString makeSign(const QStringList& signingStrings);
    // base + "name=value&"... + "sign=<signature>"; pairs are {"Name", "Value"} maps.
    static QString makeRequestURL(const QString& base, const QVariantList& pairs,
                                  const QString& key);
    // The login token's first 32 characters; null on failure or a shorter reply.
    static QString getToken();
};
