// SPDX-License-Identifier: GPL-3.0-or-later
// Recording stand-ins of what the application object starts, all writing to one launch log so
// a test can pin the order. Main thread.
#pragma once

#include "DKVoip/RootScreens.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Monitoring/PerformanceAgent.h"
#include "Platform/Sharing/WeChatShare.h"
#include "Platform/Sharing/WeiboShare.h"

#include <QStringList>

// One log shared by every recording, so lines from different services interleave in call order.
class LaunchLog {
public:
    QStringList lines;
    void add(const QString& line) { lines << line; }
};

class RecordingAgent : public platform::PerformanceAgent {
public:
    explicit RecordingAgent(LaunchLog& log) : log_(log) {}
    // Logs the id the application starts the agent with.
    void start(const QString& appId) override { log_.add("agent " + appId); }

private:
    LaunchLog& log_;
};

class RecordingAnalytics : public platform::Analytics {
public:
    explicit RecordingAnalytics(LaunchLog& log) : log_(log) {}
    // The flag is logged as 1 or 0, as the start-up test expects ("analytics log 1").
    void setLogEnabled(bool on) override { log_.add(QStringLiteral("analytics log %1").arg(on)); }
    void setCrashReportEnabled(bool on) override {
        log_.add(QStringLiteral("analytics crash %1").arg(on));
    }
    void startWithAppkey(const QString& key, const QString& channel) override {
        log_.add("analytics start " + key + " " + channel);
    }
    // Events are dropped, so they never enter the launch log and cannot disturb the start-up
    // order.
    void event(const QString&, const QString&) override {}
    void event(const QString&, const QString&, const QVariantMap&) override {}

private:
    LaunchLog& log_;
};

class RecordingWeChat : public platform::WeChatShare {
public:
    explicit RecordingWeChat(LaunchLog& log) : log_(log) {}
    // Registration always succeeds.
    bool registerApp(const QString& id) override {
        log_.add("wechat register " + id);
        return true;
    }
    bool isInstalled() const override { return installed; }
    // Link messages are kept in sent rather than logged, so the share test can inspect every
    // field.
    bool sendLinkMessage(const platform::SendMessageToWXReq& request) override {
        sent << request;
        return true;
    }
    bool sendResponse(const platform::WXMediaMessage&) override { return false; }
    // Logged, then answered with `answer`, which openURL passes back to its caller.
    bool handleOpenURL(const QUrl& url, platform::WXApiDelegate*) override {
        log_.add("wechat url " + url.toString());
        return answer;
    }
    // Public so a test can change what the application sees.
    bool installed = true;
    bool answer = true;
    QList<platform::SendMessageToWXReq> sent;

private:
    LaunchLog& log_;
};

class RecordingWeibo : public platform::WeiboShare {
public:
    explicit RecordingWeibo(LaunchLog& log) : log_(log) {}
    // The flag is logged as 1 or 0 ("weibo debug 1").
    void setDebugMode(bool on) override { log_.add(QStringLiteral("weibo debug %1").arg(on)); }
    bool registerApp(const QString& key) override {
        log_.add("weibo register " + key);
        return true;
    }
    bool isInstalled() const override { return false; }
    bool send(const platform::WBRequest&) override { return true; }
    // Always false, so a URL Weibo handles is reported as not handled.
    bool handleOpenURL(const QUrl& url, platform::WeiboSDKDelegate*) override {
        log_.add("weibo url " + url.toString());
        return false;
    }

private:
    LaunchLog& log_;
};

class RecordingLoginScreen : public LoginScreen {
public:
    explicit RecordingLoginScreen(LaunchLog& log) : log_(log) {}
    // Logs the subview index the application asks for, e.g. "login subview 0" after a forgotten
    // account.
    void showSubView(int index) override {
        log_.add(QStringLiteral("login subview %1").arg(index));
    }

private:
    LaunchLog& log_;
};

class RecordingRootScreens : public RootScreens {
public:
    explicit RecordingRootScreens(LaunchLog& log) : log_(log) {}
    // The entry screen is logged as "screen welcome".
    std::unique_ptr<ui::ViewController> makeLogin_Register_ViewController() override {
        return make("welcome");
    }
    // Logged, but returned as a recording login screen rather than a plain one, so the subview it
    // is asked for is also logged.
    std::unique_ptr<LoginScreen> makeLoginViewController() override {
        log_.add("screen login");
        return std::make_unique<RecordingLoginScreen>(log_);
    }
    std::unique_ptr<ui::ViewController> makeContactViewController() override {
        return make("contacts");
    }
    std::unique_ptr<ui::ViewController> makeLatestCallViewController() override {
        return make("recents");
    }
    std::unique_ptr<ui::ViewController> makeSettingViewController() override {
        return make("settings");
    }

private:
    // Logs "screen " + name and names the plain screen the same, so a test can find it by object
    // name.
    std::unique_ptr<ui::ViewController> make(const QString& name) {
        log_.add("screen " + name);
        auto screen = std::make_unique<ui::ViewController>();
        screen->setObjectName(name);
        return screen;
    }
    LaunchLog& log_;
};
