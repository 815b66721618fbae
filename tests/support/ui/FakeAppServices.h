// SPDX-License-Identifier: GPL-3.0-or-later
// An application object that records every call in order ("showHome", "setStrMinute 30")
// and answers with values the test sets. Main thread only.
#pragma once

#include "DKVoip/Public/AppServices/AppServices.h"

#include <QPointer>
#include <QStringList>

class FakeAppServices : public AppServices {
public:
    explicit FakeAppServices(ui::Window* window = nullptr) : window_(window) {}

    // Each of these calls appends only its own name to calls.
    void showLogin_Register() override { calls << "showLogin_Register"; }
    void showLoginViewController() override { calls << "showLoginViewController"; }
    void showForgetPWViewController() override { calls << "showForgetPWViewController"; }
    void showHome() override { calls << "showHome"; }
    void login() override { calls << "login"; }
    void logout() override { calls << "logout"; }
    void clearUserInfo() override { calls << "clearUserInfo"; }
    void Notselected() override { calls << "Notselected"; }
    void Canselected() override { calls << "Canselected"; }
    // Queries return the public fields the test sets and are not recorded in calls; only commands
    // and setters are recorded.
    bool isConnected() const override { return connected; }
    bool isNetReachable() const override { return reachable; }
    // Setters record the call and also store the value, so the matching query returns what the
    // code under test last set.
    void setIsNetReachable(bool r) override {
        calls << QStringLiteral("setIsNetReachable %1").arg(r);
        reachable = r;
    }
    void showConnectionKind() override { calls << "showConnectionKind"; }
    bool checkChinaMobile() const override { return chinaMobile; }
    void setStrMinute(const QString& m) override {
        calls << "setStrMinute " + m;
        minute = m;
    }
    QString getStrMinute() const override { return minute; }
    void setStrExpireDate(const QString& d) override {
        calls << "setStrExpireDate " + d;
        expireDate = d;
    }
    QString getStrExpireDate() const override { return expireDate; }
    void setDateArr(const QVariantList& d) override {
        // Only the list length is recorded, so three dates give "setDateArr 3". The list itself is
        // kept in dates.
        calls << QStringLiteral("setDateArr %1").arg(d.size());
        dates = d;
    }
    QVariantList getDateArr() const override { return dates; }
    void onCallEnd() override { calls << "onCallEnd"; }
    void shareRequset(const QString& channel) override { calls << "shareRequset " + channel; }
    bool CanOpenWeixin() const override { return weixin; }
    bool canOpenWeibo() const override { return weibo; }
    void changeScene(int scene) override { calls << QStringLiteral("changeScene %1").arg(scene); }
    void sendLinkContent() override { calls << "sendLinkContent"; }
    void setIsWXShare(bool s) override {
        calls << QStringLiteral("setIsWXShare %1").arg(s);
        wxShare = s;
    }
    bool isWXShare() const override { return wxShare; }
    QString wbtoken() const override { return token; }
    void setWbtoken(const QString& t) override {
        // The token text is left out of calls; the test reads it from token.
        calls << "setWbtoken";
        token = t;
    }
    ui::Window* window() const override { return window_; }

    QStringList calls;
    // By default connected, reachable and chinaMobile are true, while weixin, weibo and wxShare
    // start false, so CanOpenWeixin() and canOpenWeibo() both answer false.
    bool connected = true;
    bool reachable = true;
    bool chinaMobile = true;
    bool weixin = false;
    bool weibo = false;
    bool wxShare = false;
    QString minute, expireDate, token;
    QVariantList dates;

private:
    // This is a QPointer, so once the window is destroyed window() returns null instead of a
    // dangling pointer.
    QPointer<ui::Window> window_;
};
