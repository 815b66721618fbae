// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's session: login, logout, the engine's events and reachability.
#include "DKVoip/AppDelegate/AppDelegate.h"

#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Reachability/ReachabilityMonitor.h"
#include "Platform/UI/AlertView.h"
#include "VuDOZAD/VoIPEngine.h"

namespace {

constexpr int kMaxRetry = 5; // re-login while retryTime is at most this: six in a row
// The KVoIPEventInfo value of a kind-1 event that shows the wrong-password notice instead of
// starting a re-login.
constexpr int kWrongPassword = 403;

} // namespace

VoIPEngine& AppDelegate::engine() const {
    return voipCore_ ? *voipCore_ : VoIPEngine::shared();
}

// The token check keeps a repeated login from adding a second observer, which would deliver every
// engine event to onVoIPEvent twice.
void AppDelegate::observeVoIPEvents() {
    if (voipObserver_)
        return;
    voipObserver_ = platform::NotificationCenter::shared().addObserver(
        QStringLiteral("VoIPEventNotification"), this,
        [this](const platform::Notification& n) { onVoIPEvent(n); });
}

void AppDelegate::stopObservingVoIPEvents() {
    if (!voipObserver_)
        return;
    // The token goes back to 0 so the next observeVoIPEvents registers again.
    platform::NotificationCenter::shared().removeObserver(voipObserver_);
    voipObserver_ = 0;
}

// Does nothing without stored credentials. It observes before calling the engine so the reply to
// this login is received, and it only asks an engine that is offline to log in.
void AppDelegate::login() {
    if (!UConfig::hasUserInfo())
        return;
    observeVoIPEvents();
    VoIPEngine& core = engine();
    if (!core.isOnline())
        core.login(UConfig::getUNumber(), UConfig::getPassword());
}

void AppDelegate::endSession() {
    // The observer goes first, so events the engine posts while it ends the call and logs out do
    // not reach onVoIPEvent.
    stopObservingVoIPEvents();
    isLoginOK_ = false;
    VoIPEngine& core = engine();
    core.endCall();
    core.logout();
}

void AppDelegate::logout() {
    // Only this public logout resets the count; endSession leaves it, so the failure path in
    // onVoIPEvent stays bounded.
    retryTime_ = 0;
    endSession();
}

void AppDelegate::clearUserInfo() {
    UConfig::clearConfigs();
}

void AppDelegate::alertThenLogin(const QString& message) {
    auto* alert =
        new ui::AlertView(QStringLiteral("提示"), message, std::nullopt, {QStringLiteral("确定")});
    // Bound to this object: a button pressed after it is gone does nothing.
    connect(alert, &ui::AlertView::buttonClicked, this, [this](int index) {
        if (index != 0)
            return;
        clearUserInfo();
        showLoginViewController();
    });
    alert->show();
    // An alert that did not become visible is deleted at once; only button 0 clears the stored
    // user and opens the login screen.
    if (!alert->isVisibleAlert())
        delete alert;
}

void AppDelegate::onVoIPEvent(const platform::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    switch (info.value(QStringLiteral("KVoIPEvent")).toInt()) {
    // A successful login resets the retry count only on the first success of a session; repeated
    // kind-0 events change nothing.
    case 0:
        if (!isLoginOK_) {
            isLoginOK_ = true;
            retryTime_ = 0;
        }
        break;
    case 1:
        endSession();
        if (info.value(QStringLiteral("KVoIPEventInfo")).toInt() == kWrongPassword) {
            alertThenLogin(QStringLiteral("密码错误，用户验证失败"));
        } else if (isNetReachable_ && retryTime_ <= kMaxRetry) {
            // endSession removed the observer, and login adds it back before calling the engine.
            // With the network up, retryTime_ goes 0→1 … 5→6 over six failures; at 6 the check
            // fails and retries stop.
            login();
            ++retryTime_;
        }
        break;
    case 2:
        // Being logged in elsewhere is ignored until a login has succeeded here.
        if (!isLoginOK_)
            break;
        logout();
        alertThenLogin(QStringLiteral("您的ZOdu账号已在其它地方登录，请注意账号安全。"
                                      "如果这不是您的操作，建议重置密码。"));
        break;
    default:
        break; // call events belong to the call screen
    }
}

void AppDelegate::reachabilityChanged(const platform::Notification& notification) {
    const auto* monitor = notification.object.value<platform::ReachabilityMonitor*>();
    // The monitor travels as the notification's object; a notification without one is ignored.
    if (!monitor)
        return;
    if (monitor->isReachable()) {
        isNetReachable_ = true;
        // Logging in is a no-op without stored credentials, while losing the network logs out and
        // resets the retry count.
        login();
    } else {
        isNetReachable_ = false;
        logout();
    }
}
