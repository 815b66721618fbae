// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screens against the maker's stand-ins, each its own process on 127.0.0.1: the
// about check against the web host's configuration document, the SMS credit against the
// reward service, and the family page and short link from the web host.
#include "SettingsFixture.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Core/Settings/AboutZLViewController.h"
#include "DKVoip/Core/Settings/DownLoadSmvViewController.h"
#include "DKVoip/Core/Settings/PhoneChargeCell.h"
#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "DKVoip/Core/Settings/SMSViewController.h"
#include "DKVoip/Core/Settings/SettingViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/WebView.h"
#include "support/NotificationSpy.h"
#include "support/session/QueueWait.h"
#include "support/session/StandInServer.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs the settings screens against separate server processes on 127.0.0.1. SetUp copies the
// family page and the short-link page from the source tree into a temporary root that the web
// process serves. serveDocument writes the configuration document into that root before each case,
// and useDeployment rebuilds the net environment with the config, family and short-link bases all
// pointed at that process, plus any extra keys. The credit test starts a second process for the
// reward service with its own channel key and fixed clock.
constexpr qint64 kNowMs = 1765700000000;
const QString kSmsKey = QStringLiteral("sms-channel-key-1");

class SettingsStandIn : public SettingsFixture {
protected:
    void SetUp() override {
        // Runs as 1.11, which the "1.11" case below treats as already latest.
        QCoreApplication::setApplicationVersion("1.1.1");
        ASSERT_TRUE(web->isReady());
        // The web host's own pages, with the configuration document written per test.
        const QDir source(QStringLiteral(DK_SOURCE_DIR "/tools/standins/maker_web"));
        for (const QString& page :
             {QStringLiteral("static/sem/smvDownload/smvDownload2.html"), QStringLiteral("zl")}) {
            // The page's parent folders are made first because QFile::copy does not create them.
            QDir().mkpath(QFileInfo(root.filePath(page)).path());
            ASSERT_TRUE(QFile::copy(source.filePath(page), root.filePath(page)))
                << page.toStdString();
        }
    }
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    // Opening WriteOnly truncates the file, so each case fully replaces the document that the web
    // process serves from app/ios/zl.
    void serveDocument(const QString& latest, const QString& state) {
        QDir().mkpath(root.filePath("app/ios/zl"));
        QFile file(root.filePath("app/ios/zl/iphone_config.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application><IOS_latestVersion>" +
            latest +
            "</IOS_latestVersion><IOS_appUpdataUrl>http://127.0.0.1/new.html"
            "</IOS_appUpdataUrl><IOS_forceHintMsg>必须升级</IOS_forceHintMsg>"
            "<IOS_upgradeList>";
        if (!state.isEmpty())
            xml += "<Element><version>1.11</version><updateDetails>新功能</updateDetails>"
                   "<updateState>" +
                   state + "</updateState></Element>";
        file.write((xml + "</IOS_upgradeList></Application>\n").toUtf8());
    }

    void useDeployment(const QVariantMap& extra = {}) {
        env.reset();
        QVariantMap deployment{{"AppDelegate.configBase", web->baseUrl()},
                               {"AppDelegate.familyWebBase", web->baseUrl()},
                               {"AppDelegate.shortLinkBase", web->baseUrl()}};
        // insert(map) replaces same-named keys, so extra can override any of the three bases.
        deployment.insert(extra);
        env = std::make_unique<NetTestEnvironment>(QVariantMap{}, deployment);
    }

    QTemporaryDir root;
    // Declared after root, so root's path exists when the server is built; members are initialized
    // in declaration order.
    std::unique_ptr<StandInServer> web = StandInServer::makerWeb(root.path());
    std::unique_ptr<NetTestEnvironment> env;
};

TEST_F(SettingsStandIn, AboutCheckAgainstTheWebHost) {
    const struct {
        QString latest, state, alert;
    } cases[] = {
        {"1.2", "0", "升级提示|新功能|下次再说,立即升级"},
        {"1.2", "", "升级提示|必须升级|立即升级,取消"},
        {"1.11", "0", "升级提示|当前已是最新版本。|确定"},
    };
    for (const auto& c : cases) {
        serveDocument(c.latest, c.state);
        useDeployment();
        AboutZLViewController* about = show(std::make_unique<AboutZLViewController>());
        about->checkVer();
        harness.advance(1000);
        ASSERT_TRUE(waitForQueueIdle(env->net()));
        EXPECT_EQ(topAlertText(), c.alert) << c.latest.toStdString();
        // Taps the first button of the expected alert (the text after the second '|', up to the
        // first ','), closing it before the next case.
        tapAlertButton(c.alert.section('|', 2).section(',', 0, 0));
        harness.settle();
    }
}

TEST_F(SettingsStandIn, SentInvitationEarnsTheSmsCreditAndItsBadge) {
    auto reward = StandInServer::reward({{"ios_share_sms_friends", kSmsKey}},
                                        {"--clock-ms", QString::number(kNowMs)});
    ASSERT_TRUE(reward->isReady());
    harness.clock().setNowMs(kNowMs);
    useDeployment({{"HTTPRequest.rewardBase", reward->baseUrl()},
                   {"HTTPRequest.ZLChannelURL", QVariantMap{{"ios_share_sms_friends", kSmsKey}}}});
    UConfig::setPNumber("13900000007");
    setPeople({person(1, "Ann", {"13900000001"}), person(2, "Bob", {"13900000002"})});
    harness.messageComposer().result = ui::MessageComposer::Result::Sent;
    // Counts PhoneRateNofication posts, which must happen exactly once after the credit request.
    NotificationSpy credited("PhoneRateNofication");

    // Settings (switch on) -> "赚时长" -> "短信分享" -> "全选" -> "短信邀请(2)", sent.
    platform::UserDefaults::shared().setValue("kIsShowUserPay", true);
    SettingViewController* settings = show(std::make_unique<SettingViewController>());
    settings->tableView()->tapRow({0, 1});
    harness.settle();
    auto* hub = qobject_cast<PhoneRateViewController*>(top());
    ASSERT_NE(hub, nullptr);
    // Row 4 of the hub pushes the SMS picker; the 100 ms advance lets its contact snapshot run
    // before select-all is tapped.
    hub->listView()->tapRow({0, 4});
    harness.settle();
    harness.advance(100);
    ASSERT_TRUE(tapButtonTitled("全选"));
    ASSERT_TRUE(tapButtonTitled("短信邀请(2)"));
    EXPECT_EQ(harness.messageComposer().recipients, (QStringList{"13900000001", "13900000002"}));
    // Exactly one request reaches the reward process, and once the queue drains the notification
    // has fired once.
    ASSERT_TRUE(reward->waitForRequests(1));
    ASSERT_TRUE(waitForQueueIdle(env->net()));
    ASSERT_EQ(credited.count(), 1);
    EXPECT_EQ(reward->requests().size(), 1);
    EXPECT_NE(qobject_cast<SMSViewController*>(top()), nullptr);
    // The picker is still on top when the request is done; 500 ms later the hub is back on top and
    // row 4's cell shows the credited image.
    harness.advance(500);
    EXPECT_EQ(top(), hub);
    auto* cell = qobject_cast<PhoneChargeCell*>(hub->listView()->cellForRow({0, 4}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->chargeImgeV()->image().toImage(),
              ui::Images::named("alreaycharge.png").toImage());
}

TEST_F(SettingsStandIn, FamilyPageAndShortLinkFromTheWebHost) {
    useDeployment();
    DownLoadSmvViewController* page = show(std::make_unique<DownLoadSmvViewController>());
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->webView()->isLoading(); }, 5000));
    EXPECT_TRUE(page->webView()->shownText().contains("DravikSumvane"));
    ui::WebView link;
    QSignalSpy linkFinished(&link, &ui::WebView::didFinishLoad);
    // The SMS body carries the short-link base plus "/zl" followed by a space; loading that link
    // must show the page copied from the source tree.
    const QString shortLink = web->baseUrl() + "/zl";
    EXPECT_TRUE(SMSViewController::smsBody().contains(shortLink + " 打电话"));
    link.load(QUrl(shortLink));
    ASSERT_TRUE(linkFinished.wait(5000));
    EXPECT_TRUE(link.shownText().contains("下载应用"));
}

} // namespace
