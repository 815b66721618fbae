// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the account service's XML replies into a result code or a reply model. A null text
// (the reply was not UTF-8), no document, no root element or a DTD that declares entities is an
// unreadable reply.
// Stateless; any thread.
#pragma once

#include "VuDOZAD/PackageInfoResult.h"
#include "VuDOZAD/UserInfoResult.h"

#include <QString>
#include <optional>

class HTTPResultParser {
public:
    // The integer of the first "result" element; -1 when unreadable or absent.
    static int parseResponse(const QString& reply);
    // Nothing when unreadable or without "result"; the identity fields only for result 1.
    static std::optional<UserInfoResult> parseUserInfoResponse(const QString& reply);
    // Nothing unless result 1 with "freethreshold" and "paythreshold".
    static std::optional<PackageInfoResult> parseWareInfoResponse(const QString& reply);
};
