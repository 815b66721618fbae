// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's URL-loading error codes, and how a failed libcurl transfer maps onto them.
// Stateless; any thread.
#pragma once

#include <optional>

namespace KXUrlError {

enum Code {
    Unknown = -1,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    HTTPTooManyRedirects = -1007,
    NotConnectedToInternet = -1009,
};

// The code for libcurl's result `curlCode` (a CURLcode), the socket's errno and whether the
// machine has a network; nothing for "the server closed without a reply".
std::optional<int> fromCurl(int curlCode, long osErrno, bool networkAvailable);

} // namespace KXUrlError
