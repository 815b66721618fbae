// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: starts every long-lived service in a fixed order, chooses the root
// screen, owns the session (login, logout, automatic re-login, the wrong-password and
// logged-in-elsewhere notices, reachability), fetches the configuration document and asks for
// rewards after activation and shares. Main thread.
#pragma once

#include "DKVoip/Core/Common/HomeTabbar.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Sharing/WeChatShare.h"
#include "Platform/Sharing/WeiboShare.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class AppConfigRequest;
class RootScreens;
class VoIPEngine;
class VoIPEventHandler;
namespace platform {
class ReachabilityMonitor;
}

class AppDelegate : public QObject,
                    public AppServices,
                    public platform::WXApiDelegate,
                    public platform::WeiboSDKDelegate {
    Q_OBJECT
public:
    explicit AppDelegate(RootScreens& screens, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Life cycle, called by main and the platform's life-cycle reports.
    bool didFinishLaunching();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillResignActive() {}   // nothing: no shutdown path of its own
    void applicationDidEnterBackground() {} // nothing
    void applicationWillTerminate() {}      // nothing

    // Root screens, session and screen services (AppServices).
    void showLogin_Register() override;
    void showLoginViewController() override;
    void showForgetPWViewController() override;
    void showHome() override;
    void login() override;
    void logout() override;
    void clearUserInfo() override;
    void Notselected() override;
    void Canselected() override;
    bool isConnected() const override { return isNetReachable_; }
    bool isNetReachable() const override { return isNetReachable_; }
    void setIsNetReachable(bool reachable) override { isNetReachable_ = reachable; }
    void showConnectionKind() override;
    bool checkChinaMobile() const override;
    void setStrMinute(const QString& minute) override;
    QString getStrMinute() const override;
    void setStrExpireDate(const QString& date) override;
    QString getStrExpireDate() const override;
    void setDateArr(const QVariantList& dates) override;
    QVariantList getDateArr() const override;
    void onCallEnd() override {} // the application keeps no call screen and no ring tone
    void startRing() {}
    void stopRing() {}
    ui::Window* window() const override { return window_.get(); }

    // Telephony events and reachability.
    void onVoIPEvent(const platform::Notification& notification);
    void reachabilityChanged(const platform::Notification& notification);

    // Configuration document (connect ID 21).
    void sentAppConfigRequest();

    // Rewards and sharing.
    void shareRequset(const QString& channel) override;
    void sendSevice(); // the day's first login: "ios_login"
    bool CanOpenWeixin() const override;
    bool canOpenWeibo() const override;
    void changeScene(int scene) override { scene_ = scene; }
    void sendLinkContent() override;
    void RespLinkContent();
    void setIsWXShare(bool share) override { isWXShare_ = share; }
    bool isWXShare() const override { return isWXShare_; }
    QString wbtoken() const override { return wbtoken_; }
    void setWbtoken(const QString& token) override { wbtoken_ = token; }
    bool openURL(const QUrl& url, const QString& sourceApplication, const QVariant& annotation);
    bool handleOpenURL(const QUrl& url);
    void responseReceived(const platform::WXResponse& response) override;
    void responseReceived(const platform::WBResponse& response) override;

    // State, for the screens' tests and the run command.
    bool isLoginOK() const { return isLoginOK_; }
    int retryTime() const { return retryTime_; }
    int scene() const { return scene_; }
    HomeTabbar* tabbar() const { return tabbar_; }
    VoIPEngine* voipCore() const { return voipCore_; }
    VoIPEventHandler* voipHandler() const { return voipHandler_; }

private:
    VoIPEngine& engine() const; // voipCore, or the installed engine before start-up
    void observeVoIPEvents();
    void stopObservingVoIPEvents();
    void endSession(); // the logout teardown without touching retryTime
    void alertThenLogin(const QString& message);
    void presentLogin(int subView);
    void writeSetting(const QString& key, const QVariant& value);

    RootScreens& screens_;
    std::unique_ptr<ui::Window> window_;
    VoIPEngine* voipCore_ = nullptr;
    VoIPEventHandler* voipHandler_ = nullptr;
    QPointer<HomeTabbar> tabbar_;
    std::unique_ptr<platform::ReachabilityMonitor> hostReach_;
    AppConfigRequest* config_ = nullptr; // child
    bool isLoginOK_ = false;
    int retryTime_ = 0;
    bool isNetReachable_ = false;
    platform::NotificationCenter::Token voipObserver_ = 0; // 0: not observing
    platform::NotificationCenter::Token reachabilityObserver_ = 0;
    int scene_ = 0;
    bool isWXShare_ = false;
    QString wbtoken_;
};
