// SPDX-License-Identifier: GPL-3.0-or-later
// One blocking HTTP GET of the account service (libcurl). After startSynchronous() exactly one
// of error() and responseString() describes the outcome, except for a reply over the size cap,
// which leaves both empty: an unreadable reply. Used on the calling thread only; many requests
// may run at once on different threads.
#pragma once

#include "VuDOZAD/KXError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class KXHttpRequest {
public:
    explicit KXHttpRequest(const QUrl& url);
    static std::unique_ptr<KXHttpRequest> requestWithURL(const QUrl& url);
    static std::unique_ptr<KXHttpRequest> requestWithString(const QString& url);

    // Fetches requestUrl and blocks until the reply, an error or the time-out
    // ("Account/TimeoutSeconds", the limit of the whole exchange, redirects included).
    void startSynchronous();

    const QUrl& requestUrl() const { return requestUrl_; }
    const QByteArray& receivedData() const { return receivedData_; }
    const QString& responseString() const { return responseString_; } // null: none or not UTF-8
    const std::optional<KXError>& error() const { return error_; }

    // The shared errors: code 0 "connection failed!!!", code 1 "The connection is not
    // reachable!!!" (a request that ended with neither a reply nor a platform error).
    static const KXError& connectionFailedError();
    static const KXError& notReachableError();

    // Whether the host can be reached, from its flags read once (KXReachabilityProbe).
    static bool canConnectTo(const QString& host);

private:
    QUrl requestUrl_;
    QByteArray receivedData_;
    QString responseString_;
    std::optional<KXError> error_;
};
