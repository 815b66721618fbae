// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/AppDelegate/AppConfigRequest.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "support/LogCapture.h"
#include "support/NotificationSpy.h"
#include "support/StubHttpServer.h"
#include "support/session/QueueWait.h"
#include "support/session/StandInServer.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// kStore is the prd appAddress that stands in when the document gives no update address.
// kDocumentPath is appended to the configuration base.
const QString kStore = QStringLiteral("https://store.test/app/dkvoip");
const QString kDocumentPath = QStringLiteral("/app/ios/zl/iphone_config.xml");

// One switch-list entry: the build version and its showUserPay text.
struct Switch {
    QString version;
    QString showUserPay;
};

// A configuration document: the latest version, the running build's upgrade entry (none when
// `updateState` is empty), the update address and the switch list (`switchText` replaces it).
QByteArray document(const QString& latest, const QString& updateState, const QString& url,
                    const QList<Switch>& switches, const QString& switchText = {}) {
    // The force text holds "$$$", which the alerts show as a line break. The single upgrade entry
    // is for version 1.11, the running build's.
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application>"
                  "<IOS_latestVersion>" +
                  latest +
                  "</IOS_latestVersion>"
                  "<IOS_appUpdataUrl>" +
                  url +
                  "</IOS_appUpdataUrl>"
                  "<IOS_forceHintMsg>必须升级$$$才能继续</IOS_forceHintMsg><IOS_upgradeList>";
    if (!updateState.isEmpty())
        xml += "<Element><version>1.11</version><updateDetails>新功能$$$修复</updateDetails>"
               "<updateState>" +
               updateState + "</updateState></Element>";
    // switchText goes inside the list before any elements, which lets a case put plain text where
    // elements belong.
    xml += "</IOS_upgradeList><IOS_switchList>" + switchText;
    for (const Switch& s : switches)
        xml += "<Element><version>" + s.version + "</version><showUserPay>" + s.showUserPay +
               "</showUserPay></Element>";
    return (xml + "</IOS_switchList></Application>\n").toUtf8();
}

// Build 1.1.1 (running version "1.11") against the maker's web stand-in serving `document`.
class AppConfigRequestTest : public ::testing::Test {
protected:
    // Build "1.1.1" runs as "1.11". The switch starts on, so failures can be seen leaving it
    // unchanged.
    void SetUp() override {
        QCoreApplication::setApplicationVersion("1.1.1");
        ASSERT_TRUE(web_->isReady());
        platform::UserDefaults::shared().setValue("kIsShowUserPay", true);
    }
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    // Writes the document under root_, which web_ serves. mid(1) drops the path's leading slash so
    // filePath stays inside root_.
    void serve(const QByteArray& bytes) {
        QDir().mkpath(root_.filePath("app/ios/zl"));
        QFile file(root_.filePath(kDocumentPath.mid(1)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Sends the request to `base` (the web stand-in by default) and waits for its reply.
    void request(const QString& base = {}) {
        config_.reset(); // its alerts' buttons die with it
        env_.reset();    // one environment installed at a time
        env_ = std::make_unique<NetTestEnvironment>(
            QVariantMap{{"appAddress", QVariantMap{{"prd", kStore}}}},
            QVariantMap{{"AppDelegate.configBase", base.isNull() ? web_->baseUrl() : base}});
        config_ = std::make_unique<AppConfigRequest>();
        config_->sentAppConfigRequest();
        // Waiting for the queue to go idle means the reply, its alerts and its notification have
        // all been handled before the checks.
        ASSERT_TRUE(waitForQueueIdle(env_->net()));
    }

    static bool switchOn() { return platform::UserDefaults::shared().boolForKey("kIsShowUserPay"); }
    // The last visible alert is taken as the topmost one.
    static ui::AlertView* topAlert() {
        const QList<ui::AlertView*> alerts = ui::AlertView::visibleAlerts();
        return alerts.isEmpty() ? nullptr : alerts.constLast();
    }

    // Members are built in order, and web_ is initialised from root_.path(), so root_ must stay
    // declared before web_.
    ScreenHarness harness_;
    QTemporaryDir root_;
    std::unique_ptr<StandInServer> web_ = StandInServer::makerWeb(root_.path());
    std::unique_ptr<NetTestEnvironment> env_;
    std::unique_ptr<AppConfigRequest> config_;
};

// Each case first sets the switch to the opposite value, so a pass proves it was written. The last
// 1.11 entry decides: only "true" turns it on. No entry, or text instead of a list, turns it off.
// Latest equals the running version, so no alert appears, and kSwitchGet is posted once per
// request.
TEST_F(AppConfigRequestTest, SwitchFollowsTheLastEntryForTheRunningVersion) {
    struct Case {
        const char* name;
        QList<Switch> switches;
        QString switchText;
        bool on;
    };
    const Case cases[] = {
        {"other version on, ours off", {{"1.10", "true"}, {"1.11", "false"}}, {}, false},
        {"ours on", {{"1.10", "false"}, {"1.11", "true"}}, {}, true},
        {"two entries, the last decides", {{"1.11", "true"}, {"1.11", "no"}}, {}, false},
        {"two entries, the last says on", {{"1.11", "false"}, {"1.11", "true"}}, {}, true},
        {"no entry for us", {{"1.10", "true"}}, {}, false},
        {"a text, not a list", {}, "on", false},
    };
    for (const Case& c : cases) {
        platform::UserDefaults::shared().setValue("kIsShowUserPay", !c.on);
        serve(document("1.11", "", "", c.switches, c.switchText));
        NotificationSpy posted("kSwitchGet");
        request();
        EXPECT_EQ(switchOn(), c.on) << c.name;
        EXPECT_EQ(posted.count(), 1) << c.name;
        EXPECT_EQ(topAlert(), nullptr) << c.name;
    }
}

// Each failure changes nothing and leaves one warning with the document's address and why.
TEST_F(AppConfigRequestTest, FailedRepliesChangeNothing) {
    // "/timeout" holds its reply and never answers, "/broken" sends cut-off XML, and "/entity"
    // declares a DTD entity that must be refused.
    StubHttpServer stub;
    ASSERT_TRUE(stub.start());
    StubReply held;
    held.hold = true;
    stub.setReply("GET", "/timeout" + kDocumentPath, held);
    stub.setReply("GET", "/broken" + kDocumentPath,
                  StubReply::with(200, "<Application><IOS_switchList>", "text/xml"));
    stub.setReply("GET", "/entity" + kDocumentPath,
                  StubReply::with(200,
                                  "<?xml version=\"1.0\"?><!DOCTYPE Application ["
                                  "<!ENTITY on \"true\">]><Application><IOS_switchList><Element>"
                                  "<version>1.11</version><showUserPay>&on;</showUserPay>"
                                  "</Element></IOS_switchList></Application>",
                                  "text/xml"));
    NotificationSpy posted("kSwitchGet");
    // Port 1 refuses connections. Every case must leave the switch on and log exactly one warning
    // naming the full document address and the reason. No notification or alert may appear across
    // all of them.
    const struct {
        QString base;
        const char* reason;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:1"), "connection failed"}, // state 1
        {stub.url("/timeout").toString(), "time-out"},               // state 2
        {stub.url("/broken").toString(), "not a well-formed XML"},   // state 4
        {stub.url("/entity").toString(), "declares entities"},       // state 4, refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        LogCapture log;
        request(c.base);
        EXPECT_TRUE(switchOn());
        const QStringList warned = log.lines().filter("configuration document");
        ASSERT_EQ(warned.size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(warned.first().contains(c.base + kDocumentPath))
            << warned.first().toStdString();
        EXPECT_TRUE(warned.first().contains(c.reason)) << warned.first().toStdString();
    }
    EXPECT_EQ(posted.count(), 0);
    EXPECT_EQ(topAlert(), nullptr);
}

// Latest 1.2 with no upgrade entry forces an update. The alert turns "$$$" into a newline and has
// one button. With an empty update address, pressing it opens kStore.
TEST_F(AppConfigRequestTest, ForcedUpdateOpensTheStorePageWhenNoAddressIsGiven) {
    serve(document("1.2", "", "", {}));
    request();
    ui::AlertView* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "升级提示");
    EXPECT_EQ(alert->message(), "必须升级\n才能继续");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "立即升级");
    alert->clickButton(0);
    EXPECT_EQ(harness_.urlOpener().asked, QList<QUrl>{QUrl(kStore)});
}

// The forced update's only button is no notice's "确定": Escape leaves the alert up and opens
// nothing; Enter presses it.
TEST_F(AppConfigRequestTest, ForcedUpdateIgnoresEscapeAndUpdatesOnEnter) {
    serve(document("1.2", "", "", {}));
    request();
    ui::AlertView* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    clickKey(Qt::Key_Escape);
    EXPECT_TRUE(harness_.urlOpener().asked.isEmpty());
    EXPECT_EQ(topAlert(), alert);
    clickKey(Qt::Key_Return);
    EXPECT_EQ(harness_.urlOpener().asked, QList<QUrl>{QUrl(kStore)});
    EXPECT_EQ(topAlert(), nullptr);
}

// Entry state "0" gives the optional prompt. Removing LatestVersionCode each pass lets the hint
// show again. "不再提示" sets the flag to "0" and opens nothing. "立即升级" opens the given address with
// its spaces and newline removed, or kStore when none is given, and only the kStore case clears
// unzipSuccess. "下次再说" opens nothing and keeps flag "1".
TEST_F(AppConfigRequestTest, OptionalUpdateButtons) {
    struct Case {
        int button;
        QString url;
        QList<QUrl> opened;
        QString hintFlag; // "VersionHintMsgFlag" afterwards
        bool unzipCleared;
    };
    const Case cases[] = {
        {0, "", {}, "0", false},
        {1, " http://127.0.0.1/new app.html\n", {QUrl("http://127.0.0.1/newapp.html")}, "1", false},
        {1, "", {QUrl(kStore)}, "1", true},
        {2, "", {}, "1", false},
    };
    for (const Case& c : cases) {
        auto& defaults = platform::UserDefaults::shared();
        defaults.removeObjectForKey("LatestVersionCode");
        defaults.setValue("unzipSuccess", true);
        harness_.urlOpener().asked.clear();
        serve(document("1.2", "0", c.url, {}));
        request();
        ui::AlertView* alert = topAlert();
        ASSERT_NE(alert, nullptr) << c.button;
        EXPECT_EQ(alert->message(), "新功能\n修复");
        ASSERT_EQ(alert->numberOfButtons(), 3);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "不再提示");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "立即升级");
        EXPECT_EQ(alert->buttonTitleAtIndex(2), "下次再说");
        alert->clickButton(c.button);
        EXPECT_EQ(harness_.urlOpener().asked, c.opened) << c.button;
        EXPECT_EQ(defaults.stringForKey("VersionHintMsgFlag"), c.hintFlag) << c.button;
        EXPECT_EQ(defaults.boolForKey("unzipSuccess"), !c.unzipCleared) << c.button;
    }
}

// State "2" against latest 1.2 is flagged, and latest 1.11 equals the running version. Neither
// prompts, and the 1.11 switch entry "true" keeps the switch on.
TEST_F(AppConfigRequestTest, FlaggedAndLatestStatesPromptNothing) {
    for (const auto& [latest, state] : {std::pair{"1.2", "2"}, std::pair{"1.11", "0"}}) {
        serve(document(latest, state, "http://127.0.0.1/x", {{"1.11", "true"}}));
        request();
        EXPECT_EQ(topAlert(), nullptr) << latest;
        EXPECT_TRUE(switchOn());
    }
}

// getStringByKey follows a slash-separated path through nested maps. A missing key, or a step
// through a non-map, gives an empty non-null string. getAppAddress uses the prd entry and returns
// null when there is none.
TEST(AppConfigLookUps, StringByKeyAndStoreAddress) {
    const QVariantMap dictionary{{"a", QVariantMap{{"b", "x"}}}, {"t", "text"}};
    EXPECT_EQ(AppConfigRequest::getStringByKey("a/b", dictionary), "x");
    for (const char* missing : {"a/c", "t/b", "z"}) {
        const QString found = AppConfigRequest::getStringByKey(missing, dictionary);
        EXPECT_TRUE(found.isEmpty() && !found.isNull()) << missing;
    }
    ScreenHarness harness;
    {
        NetTestEnvironment env({{"appAddress", QVariantMap{{"prd", kStore}}}});
        EXPECT_EQ(AppConfigRequest::getAppAddress(), kStore);
    }
    {
        NetTestEnvironment env({{"appAddress", QVariantMap{{"dev", kStore}}}});
        EXPECT_TRUE(AppConfigRequest::getAppAddress().isNull());
    }
}

} // namespace
