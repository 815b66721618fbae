// SPDX-License-Identifier: GPL-3.0-or-later
// The message shown to the user for an account-service or network result code. Any thread.
#pragma once

#include <QString>

class VoIPHTTPCode {
public:
    // "未知错误" for a code without a message of its own.
    static QString retuenCodeDescription(int code);
};
