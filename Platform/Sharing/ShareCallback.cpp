// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Sharing/ShareCallback.h"

#include <QUrlQuery>

namespace platform {

namespace {

// The reason pointer may be null; the result is then just nullopt.
std::optional<ShareCallback> refuse(QString* reason, const QString& why) {
    if (reason)
        *reason = why;
    return std::nullopt;
}

} // namespace

std::optional<ShareCallback> ShareCallback::parse(const QUrl& url, const QString& scheme,
                                                  QString* reason) {
    // Measured on the encoded form and checked first, so an oversized address is not parsed
    // further.
    if (url.toEncoded().size() > kMaxUrlBytes)
        return refuse(reason, QStringLiteral("address over 4 KiB"));
    // An empty configured scheme refuses every URL. The match ignores case, so "DKVOIP" and
    // "dkvoip" are equal.
    if (scheme.isEmpty() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0)
        return refuse(reason, QStringLiteral("unknown scheme"));
    if (url.host() != QLatin1String("response") || (!url.path().isEmpty() && url.path() != "/"))
        return refuse(reason, QStringLiteral("not a response address"));
    const QUrlQuery query(url);
    ShareCallback callback;
    // Fully decoded, so a percent-encoded id compares equal to the plain id that the outbox
    // issued.
    callback.requestId = query.queryItemValue(QStringLiteral("request"), QUrl::FullyDecoded);
    if (callback.requestId.isEmpty())
        return refuse(reason, QStringLiteral("no request id"));
    const QString kind = query.queryItemValue(QStringLiteral("kind"));
    if (kind == QLatin1String("send"))
        callback.kind = Kind::Send;
    else if (kind == QLatin1String("authorize"))
        callback.kind = Kind::Authorize;
    else
        return refuse(reason, QStringLiteral("unknown kind"));
    bool ok = false;
    // A missing field yields an empty string, which toInt rejects. "-1" passes, and "12a" fails.
    callback.code = query.queryItemValue(QStringLiteral("code")).toInt(&ok);
    if (!ok)
        return refuse(reason, QStringLiteral("no numeric code"));
    // Optional; when absent, the token is an empty string.
    callback.token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    return callback;
}

} // namespace platform
