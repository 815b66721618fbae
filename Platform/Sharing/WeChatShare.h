// SPDX-License-Identifier: GPL-3.0-or-later
// The WeChat sharing library's stand-in: registration, the installed check, link messages to
// a chat (scene 0) or moments (scene 1), and the answer that comes back as a URL naming the
// request. A desktop has no WeChat: a send is recorded in the share outbox and waits for
// tools/standins/share_reply.py. Main thread.
#pragma once

#include "Platform/Sharing/ShareApp.h"

namespace platform {

struct WXMediaMessage {
    QString title;
    QString description;
    QString thumbImage; // a bundle image name
    QString webpageUrl;
};

struct SendMessageToWXReq {
    bool bText = false;
    WXMediaMessage message;
    int scene = 0; // 0 a chat with a friend, 1 moments
};

struct WXResponse {
    enum class Kind { SendMessage, Other };
    Kind kind = Kind::Other;
    int errCode = 0; // 0 success
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void requestReceived() {}
    virtual void responseReceived(const WXResponse&) {}
};

class WeChatShare {
public:
    virtual ~WeChatShare() = default;
    static WeChatShare& shared(); // the outbox one, or a test's replacement

    virtual bool registerApp(const QString& appId) = 0;
    virtual bool isInstalled() const = 0;
    virtual bool sendLinkMessage(const SendMessageToWXReq& request) = 0;
    // The answer to a message request from WeChat; false when none is waiting.
    virtual bool sendResponse(const WXMediaMessage& message) = 0;
    // True when `url` answered a pending request; the delegate hears it first.
    virtual bool handleOpenURL(const QUrl& url, WXApiDelegate* delegate) = 0;
};

class OutboxWeChatShare : public WeChatShare {
public:
    OutboxWeChatShare();
    bool registerApp(const QString& appId) override;
    bool isInstalled() const override;
    bool sendLinkMessage(const SendMessageToWXReq& request) override;
    bool sendResponse(const WXMediaMessage& message) override;
    bool handleOpenURL(const QUrl& url, WXApiDelegate* delegate) override;

private:
    ShareApp app_;
};

} // namespace platform
