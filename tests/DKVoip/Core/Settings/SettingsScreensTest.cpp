// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tab and the about page: rows by the feature switch, the manual update check over
// every net and version state through the real request queue, and logout.
#include "SettingsFixture.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/RootScreens/ProductRootScreens.h"
#include "DKVoip/Core/Settings/AboutZLViewController.h"
#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "DKVoip/Core/Settings/SettingViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/UrlOpener.h"
#include "support/StubHttpServer.h"
#include "support/session/QueueWait.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>

namespace {

// Drives the settings tab and the about page through the shared fixture. SettingsTab sets the pay
// switch and phone number before each settings screen is built; its tests check the rows, the
// pushed screens and the two-step logout against the harness's app and analytics recorders.
// AboutCheck serves configuration documents from a StubHttpServer, one path per scenario, with
// /late held open and /broken truncated. Its check() rebuilds the net environment for the chosen
// base, presses the update button and waits for the queue to drain, so the dialogs and opened URLs
// can be compared as text.
const QString kStore = QStringLiteral("https://store.test/app/dkvoip");
// Path of the configuration document under each base; SetUp and serve() register replies at
// "/name" followed by this path.
const QString kDocument = QStringLiteral("/app/ios/zl/iphone_config.xml");

class SettingsTab : public SettingsFixture {
protected:
    SettingViewController* openSettings(bool switchOn) {
        // Set before the screen is built because the rows are fixed when it loads, which
        // RowsFollowTheSwitchAtLoadOnly checks.
        platform::UserDefaults::shared().setValue("kIsShowUserPay", switchOn);
        UConfig::setPNumber("13900000007");
        return show(std::make_unique<SettingViewController>());
    }
};

TEST_F(SettingsTab, RowsFollowTheSwitchAtLoadOnly) {
    for (const bool on : {true, false}) {
        SettingViewController* settings = openSettings(on);
        // The phone row shows its label and number joined by '|'. The switch-dependent row sits
        // between it and the reset row, so the reset row is index 2 with the switch on and index 1
        // with it off.
        const QStringList expected =
            on ? QStringList{"手机号|13900000007", "赚时长", "重置密码", "关于ZOdu"}
               : QStringList{"手机号|13900000007", "重置密码", "关于ZOdu"};
        EXPECT_EQ(rowTexts(settings->tableView()), expected) << on;
        // Flipping the switch later keeps the rows, and each row still opens its own screen.
        platform::UserDefaults::shared().setValue("kIsShowUserPay", !on);
        settings->tableView()->reloadData();
        EXPECT_EQ(rowTexts(settings->tableView()), expected) << on;
        settings->tableView()->tapRow({0, on ? 2 : 1});
        harness.settle();
        auto* reset = qobject_cast<ForgetPWViewController*>(top());
        ASSERT_NE(reset, nullptr) << on;
        EXPECT_EQ(reset->titleStr(), "手机号验证");
        // After the reset screen is pushed, the settings screen hides its back button, and the
        // bottom bar is reported hidden by the navigation controller rather than by the settings
        // screen.
        EXPECT_TRUE(settings->navigationItem().hidesBackButton);
        EXPECT_FALSE(settings->hidesBottomBarWhenPushed());
        EXPECT_TRUE(nav()->hidesBottomBar());
    }
}

TEST_F(SettingsTab, TheHomeTabMakerGivesTheSettingsScreen) {
    ProductRootScreens makers;
    const std::unique_ptr<ui::ViewController> tab = makers.makeSettingViewController();
    EXPECT_NE(qobject_cast<SettingViewController*>(tab.get()), nullptr);
}

TEST_F(SettingsTab, FirstRowDoesNothingAndTheHubOpensWithTheSwitch) {
    SettingViewController* settings = openSettings(true);
    // Row 0 is the phone row: tapping it pushes nothing, so the settings screen stays on top.
    settings->tableView()->tapRow({0, 0});
    harness.settle();
    EXPECT_EQ(top(), settings);
    settings->tableView()->tapRow({0, 1});
    harness.settle();
    EXPECT_NE(qobject_cast<PhoneRateViewController*>(top()), nullptr);
}

TEST_F(SettingsTab, LogoutClickThroughInOrderAndCancelDoesNothing) {
    openSettings(false);
    auto* settings = qobject_cast<SettingViewController*>(top());
    ASSERT_NE(settings, nullptr);
    // With the switch off the rows are phone, reset and about, so row 2 opens the about page.
    settings->tableView()->tapRow({0, 2});
    harness.settle();
    ASSERT_NE(qobject_cast<AboutZLViewController*>(top()), nullptr);
    EXPECT_EQ(harness.analytics().events(), QStringList{"event Setting/aboutZL"});

    ASSERT_TRUE(tapButtonTitled("退出登录"));
    EXPECT_EQ(topAlertText(), "提示|您确定要退出吗？|取消,确定");
    ASSERT_TRUE(tapAlertButton("取消"));
    harness.settle();
    // Cancel makes no app call, yet the logout event is already logged by then.
    EXPECT_TRUE(harness.app().calls.isEmpty());
    EXPECT_EQ(harness.analytics().events().last(), "event Setting/Logout");

    ASSERT_TRUE(tapButtonTitled("退出登录"));
    ASSERT_TRUE(tapAlertButton("确定"));
    harness.settle();
    EXPECT_EQ(harness.app().calls, (QStringList{"logout", "clearUserInfo", "showLogin_Register"}));
}

// The about page against a stub web host: `base` paths choose the reply.
class AboutCheck : public SettingsFixture {
protected:
    void SetUp() override {
        QCoreApplication::setApplicationVersion("1.1.1"); // runs as "1.11"
        ASSERT_TRUE(stub.start());
        StubReply held;
        // A held reply keeps the request open without answering; the /late case expects the
        // timeout alert from it.
        held.hold = true;
        stub.setReply("GET", "/late" + kDocument, held);
        // Elements that never close; the /broken case expects no alert at all.
        stub.setReply("GET", "/broken" + kDocument,
                      StubReply::with(200, "<Application><IOS_upgradeList>", "text/xml"));
    }
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    // Serves a document under `/name`: latest version, our upgrade entry's state (none when
    // empty) and the update address.
    void serve(const QString& name, const QString& latest, const QString& state,
               const QString& url) {
        QString xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application><IOS_latestVersion>" +
            latest + "</IOS_latestVersion><IOS_appUpdataUrl>" + url +
            "</IOS_appUpdataUrl><IOS_forceHintMsg>必须升级$$$才能继续</IOS_forceHintMsg>"
            "<IOS_upgradeList>";
        // An empty state leaves IOS_upgradeList without an Element, as the "force" cases use. The
        // "$$$" in the details and force message appears as a line break in the alerts the cases
        // expect.
        if (!state.isEmpty())
            xml += "<Element><version>1.11</version><updateDetails>新功能$$$修复</updateDetails>"
                   "<updateState>" +
                   state + "</updateState></Element>";
        xml += "</IOS_upgradeList></Application>\n";
        stub.setReply("GET", "/" + name + kDocument,
                      StubReply::with(200, xml.toUtf8(), "text/xml"));
    }

    // Opens the about page against `base`, presses the check and waits for the reply.
    AboutZLViewController* check(const QString& base) {
        // Resetting first destroys the previous environment before the next one is built, so two
        // never exist at once.
        env.reset();
        env = std::make_unique<NetTestEnvironment>(
            QVariantMap{{"appAddress", QVariantMap{{"prd", kStore}}}},
            QVariantMap{{"AppDelegate.configBase", base}});
        AboutZLViewController* about = show(std::make_unique<AboutZLViewController>());
        about->verCheckButton()->sendTap();
        // While the request is pending the check button is busy and ignores touches.
        EXPECT_TRUE(about->verCheckButton()->isBusy());
        EXPECT_FALSE(about->verCheckButton()->receivesTouches());
        // After the clock moves 1000 ms and the queue drains, the button is idle again with its
        // title restored, in every case including failures.
        harness.advance(1000);
        EXPECT_TRUE(waitForQueueIdle(env->net()));
        EXPECT_FALSE(about->verCheckButton()->isBusy());
        EXPECT_EQ(about->verCheckButton()->currentTitle(), "检查新版本");
        return about;
    }
    QString base(const QString& name) const { return stub.url("/" + name).toString(); }

    StubHttpServer stub;
    std::unique_ptr<NetTestEnvironment> env;
};

TEST_F(AboutCheck, NetAndVersionStatesGiveTheirDialogs) {
    serve("hint", "1.2", "0", "http://127.0.0.1/new.html");
    serve("force", "1.2", "", "");
    serve("latest", "1.11", "0", "");
    serve("flagged", "1.2", "2", "");
    const struct {
        QString base;
        QString alert;
    } cases[] = {
        {base("hint"), "升级提示|新功能\n修复|下次再说,立即升级"},
        {base("force"), "升级提示|必须升级\n才能继续|立即升级,取消"},
        {base("latest"), "升级提示|当前已是最新版本。|确定"},
        {base("flagged"), ""},
        {base("broken"), ""},
        {"http://127.0.0.1:1", "提示|网络连接失败，请检查您的网络设置或重试|确定"},
        {base("late"), "提示|网络连接超时，请检查您的网络设置或重试|确定"},
    };
    for (const auto& c : cases) {
        // The switch is set before each check and must still be set afterwards, whatever the
        // reply.
        platform::UserDefaults::shared().setValue("kIsShowUserPay", true);
        check(c.base);
        EXPECT_EQ(topAlertText(), c.alert) << c.base.toStdString();
        EXPECT_TRUE(platform::UserDefaults::shared().boolForKey("kIsShowUserPay"));
        // Closes every alert still open so the next case reads only its own.
        for (ui::AlertView* alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        harness.settle();
    }
}

TEST_F(AboutCheck, UpdateButtonsOpenTheAddressOrTheStorePage) {
    // The address carries a leading space, an inner space and a trailing newline; the URL the test
    // expects to be opened has none of them.
    serve("hint", "1.2", "0", " http://127.0.0.1/new app.html\n");
    serve("hintNoUrl", "1.2", "0", "");
    serve("force", "1.2", "", "");
    serve("forceBad", "1.2", "", "javascript:alert(1)");
    const struct {
        QString base;
        QString button;
        QList<QUrl> asked;
        // Only the hint without an address, when updated, is expected to clear unzipSuccess.
        bool unzipCleared;
    } cases[] = {
        {base("hint"), "立即升级", {QUrl("http://127.0.0.1/newapp.html")}, false},
        {base("hint"), "下次再说", {}, false},
        {base("hintNoUrl"), "立即升级", {QUrl(kStore)}, true},
        {base("force"), "立即升级", {QUrl(kStore)}, false},
        {base("force"), "取消", {}, false},
        {base("forceBad"), "立即升级", {QUrl("javascript:alert(1)")}, false},
    };
    for (const auto& c : cases) {
        auto& defaults = platform::UserDefaults::shared();
        // Both keys are removed so each case starts without what earlier cases stored; choosing
        // "later" on a hint stores "1" under VersionHintMsgFlag.
        defaults.removeObjectForKey("LatestVersionCode");
        defaults.removeObjectForKey("VersionHintMsgFlag");
        defaults.setValue("unzipSuccess", true);
        harness.urlOpener().asked.clear();
        check(c.base);
        ASSERT_TRUE(tapAlertButton(c.button)) << c.base.toStdString();
        harness.settle();
        EXPECT_EQ(harness.urlOpener().asked, c.asked) << c.base.toStdString();
        EXPECT_EQ(defaults.boolForKey("unzipSuccess"), !c.unzipCleared) << c.base.toStdString();
        if (c.button == "下次再说")
            EXPECT_EQ(defaults.stringForKey("VersionHintMsgFlag"), "1");
    }
    // The opener itself refuses anything but http and https.
    EXPECT_FALSE(ui::UrlOpener::isOpenable(QUrl("javascript:alert(1)")));
}

// The forced update lists "立即升级" first (where a cancel button goes): Escape still only
// cancels, and Enter updates.
TEST_F(AboutCheck, ForcedUpdateEscapeCancelsAndEnterUpdates) {
    serve("force", "1.2", "", "");
    // Escape must open nothing, Return must open the store page, and both close the alert.
    for (const auto& [key, asked] : {std::pair{Qt::Key_Escape, QList<QUrl>{}},
                                     std::pair{Qt::Key_Return, QList<QUrl>{QUrl(kStore)}}}) {
        SCOPED_TRACE(key);
        platform::UserDefaults::shared().removeObjectForKey("LatestVersionCode");
        harness.urlOpener().asked.clear();
        check(base("force"));
        ASSERT_EQ(topAlertText(), "升级提示|必须升级\n才能继续|立即升级,取消");
        clickKey(key);
        harness.settle();
        EXPECT_EQ(harness.urlOpener().asked, asked);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().isEmpty());
    }
}

TEST_F(AboutCheck, RemovedRequestOnlyRestoresTheButton) {
    // No appAddress here, and the base points at the held /late path, so the request stays open
    // until removed.
    env = std::make_unique<NetTestEnvironment>(
        QVariantMap{}, QVariantMap{{"AppDelegate.configBase", base("late")}});
    AboutZLViewController* about = show(std::make_unique<AboutZLViewController>());
    about->checkVer();
    harness.advance(1000);
    ASSERT_TRUE(stub.waitForHits("/late" + kDocument, 1));
    EXPECT_TRUE(about->verCheckButton()->isBusy());
    // Removing the request by its connect ID and owner only frees the button: no alert follows,
    // not even the timeout one.
    env->net().removeRequestWithConnect(AboutZLViewController::kConnectID, about);
    EXPECT_TRUE(waitForQueueIdle(env->net()));
    EXPECT_FALSE(about->verCheckButton()->isBusy());
    EXPECT_EQ(topAlertText(), "");
}

TEST_F(AboutCheck, ReplyAfterThePageIsGoneReachesNobody) {
    env = std::make_unique<NetTestEnvironment>(
        QVariantMap{}, QVariantMap{{"AppDelegate.configBase", base("late")}});
    QPointer<AboutZLViewController> about = show(std::make_unique<AboutZLViewController>());
    about->checkVer();
    harness.advance(1000);
    ASSERT_TRUE(stub.waitForHits("/late" + kDocument, 1));
    // Replacing the root drops the about page, but its deletion is deferred, so flushDeletes runs
    // before the QPointer reads null.
    harness.window().setRootViewController(std::make_unique<SettingViewController>());
    harness.settle();
    flushDeletes();
    ASSERT_TRUE(about.isNull());
    // The held request then drains without any alert appearing.
    EXPECT_TRUE(waitForQueueIdle(env->net()));
    EXPECT_EQ(topAlertText(), "");
}

} // namespace
