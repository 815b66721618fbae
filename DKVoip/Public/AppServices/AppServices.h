// SPDX-License-Identifier: GPL-3.0-or-later
// What the screens call on the application object: root screens, the session, the home bar's
// lock, reachability, the carrier check, the last known minutes and sharing. The application
// object implements it; uApp() returns the current one. Main thread only.
#pragma once

#include <QString>
#include <QVariantList>

namespace ui {
class Window;
}

class sendMsgToWeChatViewDelegate {
public:
    virtual ~sendMsgToWeChatViewDelegate() = default;
    virtual void changeScene(int scene) = 0;
    virtual void sendLinkContent() = 0;
};

class AppServices : public sendMsgToWeChatViewDelegate {
public:
    // Root screens.
    virtual void showLogin_Register() = 0;
    virtual void showLoginViewController() = 0;
    virtual void showForgetPWViewController() = 0;
    virtual void showHome() = 0;
    // Session.
    virtual void login() = 0;
    virtual void logout() = 0;
    virtual void clearUserInfo() = 0;
    // The home bar's lock while the dial pad or a pop-up is up.
    virtual void Notselected() = 0;
    virtual void Canselected() = 0;
    // Network and carrier.
    virtual bool isConnected() const = 0;
    virtual bool isNetReachable() const = 0;
    virtual void setIsNetReachable(bool reachable) = 0;
    virtual void showConnectionKind() = 0;
    virtual bool checkChinaMobile() const = 0;
    // The minutes header's last known values.
    virtual void setStrMinute(const QString& minute) = 0;
    virtual QString getStrMinute() const = 0;
    virtual void setStrExpireDate(const QString& date) = 0;
    virtual QString getStrExpireDate() const = 0;
    virtual void setDateArr(const QVariantList& dates) = 0;
    virtual QVariantList getDateArr() const = 0;
    virtual void onCallEnd() = 0;
    // Sharing and rewards.
    virtual void shareRequset(const QString& channel) = 0;
    virtual bool CanOpenWeixin() const = 0;
    virtual bool canOpenWeibo() const = 0;
    virtual void setIsWXShare(bool share) = 0;
    virtual bool isWXShare() const = 0;
    virtual QString wbtoken() const = 0;
    virtual void setWbtoken(const QString& token) = 0;

    virtual ui::Window* window() const = 0;
};

// The current application object; replace it with platform::ScopedShared<AppServices>.
// Null until the application has installed itself.
AppServices* uApp();
