// SPDX-License-Identifier: GPL-3.0-or-later
// The Weibo sharing library's stand-in: registration, debug mode, the installed check,
// authorise and send-message requests, and the answer that comes back as a URL naming the
// request. A desktop has no Weibo: a request is recorded in the share outbox and waits for
// tools/standins/share_reply.py. Main thread.
#pragma once

#include "Platform/Sharing/ShareApp.h"

#include <QString>
#include <QVariantMap>

namespace platform {

// What an authorisation asks for: where the platform sends the user back, and which rights.
struct WBAuthorizeRequest {
    QString redirectURI;
    QString scope; // "all": every right the application key has
};

struct WBRequest {
    enum class Kind { Authorize, SendMessage };
    Kind kind = Kind::SendMessage;
    QString text;                 // send-message: the post's text
    QString imageName;            // send-message: an optional bundle image
    WBAuthorizeRequest authorize; // authorise: the request; send-message: the one it carries
    QString accessToken;          // send-message: from the last authorisation; never recorded
    QVariantMap userInfo;         // send-message: handed back with the answer
};

struct WBResponse {
    enum class Kind { SendMessage, Authorize };
    Kind kind = Kind::SendMessage;
    int statusCode = 0;  // 0 success
    QString accessToken; // authorise answers
};

class WeiboSDKDelegate {
public:
    virtual ~WeiboSDKDelegate() = default;
    virtual void requestReceived() {}
    virtual void responseReceived(const WBResponse&) {}
};

class WeiboShare {
public:
    virtual ~WeiboShare() = default;
    static WeiboShare& shared(); // the outbox one, or a test's replacement

    virtual void setDebugMode(bool on) = 0;
    virtual bool registerApp(const QString& appKey) = 0;
    virtual bool isInstalled() const = 0;
    virtual bool send(const WBRequest& request) = 0;
    // True when `url` answered a pending request; the delegate hears it first.
    virtual bool handleOpenURL(const QUrl& url, WeiboSDKDelegate* delegate) = 0;
};

class OutboxWeiboShare : public WeiboShare {
public:
    OutboxWeiboShare();
    void setDebugMode(bool on) override;
    bool registerApp(const QString& appKey) override;
    bool isInstalled() const override;
    bool send(const WBRequest& request) override;
    bool handleOpenURL(const QUrl& url, WeiboSDKDelegate* delegate) override;

private:
    ShareApp app_;
    bool debug_ = false;
};

} // namespace platform
