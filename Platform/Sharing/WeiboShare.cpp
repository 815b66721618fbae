// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Sharing/WeiboShare.h"

#include "Platform/Foundation/Shared.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSharing)

namespace platform {

WeiboShare& WeiboShare::shared() {
    return sharedOr<WeiboShare, OutboxWeiboShare>();
}

OutboxWeiboShare::OutboxWeiboShare()
    : app_(QStringLiteral("weibo"), QStringLiteral("WeiboShare.scheme"),
           QStringLiteral("Sharing/WeiboInstalled")) {}

// debug_ only decides whether send() logs each recorded request; the switch itself is always
// logged at info level.
void OutboxWeiboShare::setDebugMode(bool on) {
    debug_ = on;
    qCInfo(lcSharing) << "weibo debug mode" << (on ? "on" : "off");
}

bool OutboxWeiboShare::registerApp(const QString& appKey) {
    return app_.registerApp(QStringLiteral("an application key"), appKey);
}

bool OutboxWeiboShare::isInstalled() const {
    return app_.isInstalled();
}

bool OutboxWeiboShare::send(const WBRequest& request) {
    // An authorise request records only its redirect and scope, and a send records only its text,
    // image name and whether a token is present, so the token itself, userInfo and a send's
    // carried authorize never enter the outbox.
    const bool authorize = request.kind == WBRequest::Kind::Authorize;
    QVariantMap details;
    if (authorize) {
        details.insert("redirectURI", request.authorize.redirectURI);
        details.insert("scope", request.authorize.scope);
    } else {
        details.insert("text", request.text);
        details.insert("imageName", request.imageName);
        details.insert("authorized", !request.accessToken.isEmpty());
    }
    // A null id means nothing was recorded, so the send reports false and nothing is logged.
    const QString id =
        app_.send(authorize ? QStringLiteral("authorize") : QStringLiteral("send"), details);
    if (debug_ && !id.isNull())
        qCDebug(lcSharing) << "weibo request" << (authorize ? "authorize" : "send") << "recorded";
    return !id.isNull();
}

bool OutboxWeiboShare::handleOpenURL(const QUrl& url, WeiboSDKDelegate* delegate) {
    // A URL that answers no pending request is left unconsumed and returns false.
    const std::optional<ShareCallback> callback = app_.accept(url);
    if (!callback)
        return false;
    // Without a delegate the answer is still consumed and true is returned, so it is lost.
    if (delegate) {
        WBResponse response;
        // Any callback kind other than Send maps to an authorise response, and only that kind
        // carries the token.
        response.kind = callback->kind == ShareCallback::Kind::Send ? WBResponse::Kind::SendMessage
                                                                    : WBResponse::Kind::Authorize;
        response.statusCode = callback->code;
        if (response.kind == WBResponse::Kind::Authorize)
            response.accessToken = callback->token;
        delegate->responseReceived(response);
    }
    return true;
}

} // namespace platform
