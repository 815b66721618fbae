// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/KXUrlError.h"

#include <cerrno>
#include <curl/curl.h>

namespace KXUrlError {

std::optional<int> fromCurl(int curlCode, long osErrno, bool networkAvailable) {
    switch (curlCode) {
    case CURLE_OPERATION_TIMEDOUT:
        return TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
        // A failed name lookup counts as an unknown host only while the machine has a network;
        // without one it is reported as being offline.
        return networkAvailable ? CannotFindHost : NotConnectedToInternet;
    case CURLE_COULDNT_CONNECT:
        // ENETUNREACH from the socket, or no network at all, means offline rather than a host that
        // refused the connection.
        return osErrno == ENETUNREACH || !networkAvailable ? NotConnectedToInternet
                                                           : CannotConnectToHost;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return NetworkConnectionLost;
    case CURLE_URL_MALFORMAT:
        return BadURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return UnsupportedURL;
    case CURLE_TOO_MANY_REDIRECTS:
        return HTTPTooManyRedirects;
    case CURLE_GOT_NOTHING:
        // An empty reply maps to no code at all, unlike every other failure, which gets at least
        // Unknown.
        return std::nullopt;
    default:
        return Unknown;
    }
}

} // namespace KXUrlError
