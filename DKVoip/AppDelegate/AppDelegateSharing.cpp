// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's rewards and the WeChat and Weibo sharing callbacks.
#include "DKVoip/AppDelegate/AppDelegate.h"

#include "DKVoip/Public/HTTPRequest/HTTPRequest.h"
#include "Platform/Foundation/Deployment.h"

namespace {

// Title, description, thumbnail name and a link made from the deployment's base plus a fixed path.
// Sending and responding both build it here, so they carry the same content.
platform::WXMediaMessage linkMessage() {
    return {
        QStringLiteral("拨号神器！秒杀微信电话本，国际国内手机座机全免费，速抢!"),
        QStringLiteral("国际漫游，国内长途全免费，手机座机随便打，送你60分钟时长，领走，不谢！"),
        QStringLiteral("DKVoipIcon.png"),
        platform::Deployment::shared().string(QStringLiteral("AppDelegate.familyWebBase")) +
            QStringLiteral("/static/ZL/zl_index.html")};
}

} // namespace

void AppDelegate::shareRequset(const QString& channel) {
    // The channel name is the request's only argument; nothing here reads or waits for the reply.
    std::make_shared<HTTPRequest>(channel)->sendRequest();
}

void AppDelegate::sendSevice() {
    shareRequset(QStringLiteral("ios_login"));
}

bool AppDelegate::CanOpenWeixin() const {
    return platform::WeChatShare::shared().isInstalled();
}

bool AppDelegate::canOpenWeibo() const {
    return platform::WeiboShare::shared().isInstalled();
}

void AppDelegate::sendLinkContent() {
    platform::SendMessageToWXReq request;
    // bText false sends a link message. scene_ picks the target and is read again in
    // responseReceived to pick the reward channel.
    request.bText = false;
    request.message = linkMessage();
    request.scene = scene_;
    platform::WeChatShare::shared().sendLinkMessage(request);
}

void AppDelegate::RespLinkContent() {
    platform::WeChatShare::shared().sendResponse(linkMessage());
}

bool AppDelegate::openURL(const QUrl& url, const QString& sourceApplication,
                          const QVariant& annotation) {
    Q_UNUSED(sourceApplication);
    Q_UNUSED(annotation);
    // isWXShare_ must be set before a WeChat share starts; otherwise the returned URL is handed to
    // Weibo. The other two arguments are ignored.
    if (isWXShare_)
        return platform::WeChatShare::shared().handleOpenURL(url, this);
    return platform::WeiboShare::shared().handleOpenURL(url, this);
}

bool AppDelegate::handleOpenURL(const QUrl& url) {
    // Always goes to Weibo, whatever isWXShare_ holds.
    return platform::WeiboShare::shared().handleOpenURL(url, this);
}

void AppDelegate::responseReceived(const platform::WXResponse& response) {
    // Only a successful send-message response earns a reward. scene_ is read now, so a scene
    // change between send and response changes the channel.
    if (response.kind != platform::WXResponse::Kind::SendMessage || response.errCode != 0)
        return;
    // Scene 1 (moments) is credited as "friends" and scene 0 (a chat) as "moments", as the
    // reward service has always been told.
    shareRequset(scene_ != 0 ? QStringLiteral("ios_share_wenxin_friends")
                             : QStringLiteral("ios_share_wenxin_moments"));
}

void AppDelegate::responseReceived(const platform::WBResponse& response) {
    // An authorization response only stores the token and earns nothing; other responses are
    // rewarded when statusCode is 0.
    if (response.kind == platform::WBResponse::Kind::Authorize) {
        wbtoken_ = response.accessToken;
        return;
    }
    if (response.statusCode == 0)
        shareRequset(QStringLiteral("ios_share_wenbo"));
}
