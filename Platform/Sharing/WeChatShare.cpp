// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Sharing/WeChatShare.h"

#include "Platform/Foundation/Shared.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSharing)

namespace platform {

WeChatShare& WeChatShare::shared() {
    return sharedOr<WeChatShare, OutboxWeChatShare>();
}

// The "wechat" name, deployment key and user-default key that ShareApp uses for its outbox
// entries, scheme and installed flag.
OutboxWeChatShare::OutboxWeChatShare()
    : app_(QStringLiteral("wechat"), QStringLiteral("WeChatShare.scheme"),
           QStringLiteral("Sharing/WeChatInstalled")) {}

bool OutboxWeChatShare::registerApp(const QString& appId) {
    return app_.registerApp(QStringLiteral("an application id"), appId);
}

bool OutboxWeChatShare::isInstalled() const {
    return app_.isInstalled();
}

bool OutboxWeChatShare::sendLinkMessage(const SendMessageToWXReq& request) {
    // These keys become fields of the outbox's JSON line, alongside the scheme, request, app, kind
    // and time that ShareApp and the outbox add.
    const QVariantMap details{{"scene", request.scene},
                              {"text", request.bText},
                              {"title", request.message.title},
                              {"description", request.message.description},
                              {"thumbImage", request.message.thumbImage},
                              {"webpageUrl", request.message.webpageUrl}};
    // ShareApp::send returns a null string when nothing was sent, so true means the outbox line
    // was written.
    return !app_.send(QStringLiteral("send"), details).isNull();
}

bool OutboxWeChatShare::sendResponse(const WXMediaMessage&) {
    // WeChat asks for content only from a phone; no request can be waiting here.
    qCInfo(lcSharing) << "wechat: no message request to answer";
    // Always false, and nothing is written to the outbox.
    return false;
}

bool OutboxWeChatShare::handleOpenURL(const QUrl& url, WXApiDelegate* delegate) {
    // Scheme, shape and a pending id of the matching kind are all checked in ShareApp::accept; a
    // refusal there is already logged.
    const std::optional<ShareCallback> callback = app_.accept(url);
    if (!callback)
        return false;
    // Without a delegate, the answer is still consumed: the id is spent and true is returned.
    if (delegate) {
        WXResponse response;
        // Authorize answers map to Other, since WXResponse is given only these two kinds here.
        response.kind = callback->kind == ShareCallback::Kind::Send ? WXResponse::Kind::SendMessage
                                                                    : WXResponse::Kind::Other;
        // The numeric code passes through unchanged; the token is not forwarded to the delegate.
        response.errCode = callback->code;
        delegate->responseReceived(response);
    }
    return true;
}

} // namespace platform
