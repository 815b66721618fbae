// SPDX-License-Identifier: GPL-3.0-or-later
// What UserAgent::accountInfo() tells about the account. Value type.
#pragma once

#include <QByteArray>

namespace stack {

struct AccountInfo {
    int id = -1;
    bool isDefault = false;
    QByteArray accUri;
    bool hasRegistration = false; // a registrar is configured
    int expires = -1;             // granted seconds of the last 2xx; -1 none
    // The last SIP code (with a registrar), 100 "In Progress" before the first answer, else 0.
    int status = 0;
    QByteArray statusText;
    int regLastErr = 0;       // the local error of the last failed attempt
    bool redirecting = false; // the last 301 was followed
};

} // namespace stack
