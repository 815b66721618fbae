// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/AppDelegate/AppDelegate.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/AddressBook/SearchCoreContactIndex.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/VoIPEventHandler.h"
#include "LaunchFakes.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Reachability/NetworkStatus.h"
#include "Platform/Reachability/ReachabilityMonitor.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Window.h"
#include "support/FakeAddressBook.h"
#include "support/FakeNetworkStatus.h"
#include "support/LogCapture.h"
#include "support/NotificationSpy.h"
#include "support/StubHttpServer.h"
#include "support/session/QueueWait.h"
#include "support/session/RecordingVoIPEngine.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Path of the reward request: SetUp gives it a reply, and rewardChannels picks out only the
// requests the stub server saw on it.
const QString kRewardPath = QStringLiteral("/qe-beacon/voip/presentCharge.do");
// The value SetUp derives for the ios_login channel ("key-of-" + "ios_login"); TearDown checks
// that no captured log line ever contains it.
const QString kLoginKey = QStringLiteral("key-of-ios_login");

// The online state, telling when a reachability monitor starts following it.
class WatchedNetworkStatus : public FakeNetworkStatus {
public:
    using FakeNetworkStatus::FakeNetworkStatus;
    // Set by a test, and may stay empty; called from connectNotify, so the start-up test can log
    // the moment a reachability monitor first follows the online state.
    std::function<void()> onFollowed;

protected:
    // Qt calls this for each new connection to any signal of this object. Only a connection to
    // onlineChanged fires the callback, once per connection, and only when one is set.
    void connectNotify(const QMetaMethod& signal) override {
        if (signal == QMetaMethod::fromSignal(&platform::NetworkStatus::onlineChanged) &&
            onFollowed)
            onFollowed();
    }
};

// The application object over recording fakes of everything it starts; its deployment points
// the configuration and reward requests at one stub server.
class AppDelegateTest : public ::testing::Test {
protected:
    // Order matters: the server must be running before its URL can go into the deployment, and the
    // deployment must exist before launch() builds the application object.
    void SetUp() override {
        // url("") is only meaningful once the server listens, so the test stops here if it cannot
        // start.
        ASSERT_TRUE(stub_.start());
        // Every reward request gets a 200 JSON answer with resultCode 0, so the application sees
        // each gift or share reward as granted.
        stub_.setReply("*", kRewardPath,
                       StubReply::with(200, R"({"resultCode":0,"resultMessage":{"status":0}})",
                                       "application/json"));
        // The server's root URL, used both as the configuration base and as the reward base, so
        // both kinds of request reach the same server and are counted by stub_.hits and
        // rewardChannels.
        const QString base = stub_.url("").toString();
        QVariantMap keys;
        // Each share or login channel maps to "key-of-" plus its name, e.g. ios_share_wenbo to
        // key-of-ios_share_wenbo; the reward requests send only the channel code, as
        // rewardChannels reads it.
        for (const char* channel : {"ios_login", "ios_share_wenxin_friends",
                                    "ios_share_wenxin_moments", "ios_share_wenbo"})
            keys.insert(channel, "key-of-" + QString(channel));
        // The second map holds the deployment keys the application reads (the malformed-keys test
        // names them in its warnings); the reachability host comes from the virtual hook so a
        // subclass can point it elsewhere.
        env_ = std::make_unique<NetTestEnvironment>(
            QVariantMap{},
            QVariantMap{{"AppDelegate.configBase", base},
                        {"AppDelegate.familyWebBase", "http://family.test"},
                        {"AppDelegate.reachabilityHost", reachabilityHost()},
                        {"AppDelegate.performanceAppId", "0123456789abcdef0123456789abcdef"},
                        {"AppDelegate.wechatAppId", "wx0123456789abcdef"},
                        {"AppDelegate.weiboAppKey", "1234567890"},
                        {"AppDelegate.analyticsAppKey", "0123456789ABCDEF0123456789ABCDEF"},
                        {"HTTPRequest.rewardBase", base},
                        {"HTTPRequest.ZLChannelURL", keys}});
        // The contact manager needs book_ and index_, which are members declared before it;
        // contactsScope_ is declared after contacts_, so it is destroyed first and never points at
        // a freed manager.
        contacts_ = ContactManager::create(book_.factory(), index_);
        contactsScope_ = std::make_unique<platform::ScopedShared<ContactManager>>(*contacts_);
        // Each engine command goes into the launch log, so its place among the other services can
        // be checked, except setVoipDelegate, which the start-up test checks through
        // engine_.delegate instead.
        engine_.onCommand = [this](const QString& command) {
            if (command != "setVoipDelegate")
                log_.add("engine " + command);
        };
    }
    // The application is destroyed before the checks, so anything it logs while shutting down is
    // part of the capture searched next.
    void TearDown() override {
        app_.reset();
        log_.lines.clear();
        // The login channel key, the analytics key and the stored password must never appear in
        // any captured log line during the whole test.
        capture_.expectNeverContains(kLoginKey);
        capture_.expectNeverContains("0123456789ABCDEF0123456789ABCDEF");
        capture_.expectNeverContains("secret-password");
    }

    // Loopback by default, which the start-up test relies on to see the network as reachable right
    // after launch.
    virtual QString reachabilityHost() const { return "127.0.0.1"; }

    // Stores the account every logged-in test uses; an engine login then reads "login 1001
    // secret-password". The phone number is what the daily gift request needs, as the activation
    // test shows by clearing it.
    static void storeAccount() {
        UConfig::setUNumber("1001");
        UConfig::setPassword("secret-password");
        UConfig::setPNumber("13800138000");
    }

    // Builds the application over the recording root screens and shares it as the AppServices
    // before launching. It then waits for the configuration reply on the network queue and runs
    // the event loop once, so the first reachability report has been handled on return.
    void launch() {
        app_ = std::make_unique<AppDelegate>(screens_);
        appScope_ = std::make_unique<platform::ScopedShared<AppServices>>(*app_);
        ASSERT_TRUE(app_->didFinishLaunching());
        ASSERT_TRUE(waitForQueueIdle(env_->net())); // the configuration reply
        QCoreApplication::processEvents();          // the first reachability report
    }

    // Posts the event bridge's notification as the engine would. The info entry is left out unless
    // valid, so event(2) carries only the code, and event(1, 408) carries {KVoIPEvent: 1,
    // KVoIPEventInfo: 408}.
    void event(int code, const QVariant& info = {}) {
        QVariantMap userInfo{{"KVoIPEvent", code}};
        if (info.isValid())
            userInfo.insert("KVoIPEventInfo", info);
        VoIPEventHandler::postVoIPNotification(userInfo);
    }
    // Counts only engine commands that begin with "login ", so logout, endCall and the rest are
    // ignored.
    int logins() const { return engine_.commands().filter(QRegularExpression("^login ")).size(); }
    // The most recently shown alert, or null when none is visible.
    static ui::AlertView* topAlert() {
        const QList<ui::AlertView*> alerts = ui::AlertView::visibleAlerts();
        return alerts.isEmpty() ? nullptr : alerts.constLast();
    }
    // The channelCode form field of each reward request, in the order the stub server recorded
    // them; other paths, such as the configuration request, are skipped.
    QStringList rewardChannels() const {
        QStringList channels;
        for (const StubRequest& r : stub_.requests()) {
            if (r.path == kRewardPath)
                channels << QUrlQuery(QString::fromUtf8(r.body)).queryItemValue("channelCode");
        }
        return channels;
    }

    // Declared first, so the capture exists before anything logs and outlives every other member,
    // including the application destroyed in TearDown.
    LogCapture capture_;
    ScreenHarness harness_;
    StubHttpServer stub_;
    std::unique_ptr<NetTestEnvironment> env_;
    // Declared before the recordings, which keep a reference to it, so it is built before and
    // destroyed after them.
    LaunchLog log_;
    RecordingAgent agent_{log_};
    RecordingAnalytics analytics_{log_};
    RecordingWeChat wechat_{log_};
    RecordingWeibo weibo_{log_};
    RecordingRootScreens screens_{log_};
    // Each scope shares a recording as the platform service for the fixture's lifetime; each is
    // declared after the object it refers to, so it is torn down first.
    platform::ScopedShared<platform::PerformanceAgent> agentScope_{agent_};
    platform::ScopedShared<platform::Analytics> analyticsScope_{analytics_};
    platform::ScopedShared<platform::WeChatShare> wechatScope_{wechat_};
    platform::ScopedShared<platform::WeiboShare> weiboScope_{weibo_};
    // Starts online, so the first reachability report after launch says reachable.
    WatchedNetworkStatus network_{true};
    platform::ScopedShared<platform::NetworkStatus> networkScope_{network_};
    FakeAddressBook book_;
    SearchCoreContactIndex index_;
    std::unique_ptr<ContactManager> contacts_;
    std::unique_ptr<platform::ScopedShared<ContactManager>> contactsScope_;
    RecordingVoIPEngine engine_;
    platform::ScopedShared<VoIPEngine> engineScope_{engine_};
    VoIPEventHandler handler_; // the engine's delegate for this test
    platform::ScopedShared<VoIPEventHandler> handlerScope_{handler_};
    // Declared after every service it uses, so on destruction it goes before them; TearDown resets
    // it earlier anyway.
    std::unique_ptr<AppDelegate> app_;
    // Declared after app_, so it is destroyed before the object it shares.
    std::unique_ptr<platform::ScopedShared<AppServices>> appScope_;
};

TEST_F(AppDelegateTest, StartUpOrderWithAndWithoutAStoredAccount) {
    // The configuration request (its network activity), then the reachability observer, then
    // the monitor: each logged with the number of reachability observers at that moment.
    const auto reachabilityObservers = [] {
        return platform::NotificationCenter::shared().observerCount(
            QString::fromLatin1(platform::kReachabilityChangedNotification));
    };
    // The network activity indicator turns visible when the configuration request starts, so
    // logging there places the request in the launch order.
    QObject::connect(
        &env_->indicator(), &platform::NetworkActivityIndicator::visibleChanged, [&](bool visible) {
            if (visible)
                log_.add(
                    QStringLiteral("config request, observers %1").arg(reachabilityObservers()));
        });
    // Fires when the reachability monitor connects to onlineChanged, that is, when it starts.
    network_.onFollowed = [&] {
        log_.add(QStringLiteral("monitor started, observers %1").arg(reachabilityObservers()));
    };
    // Zero observers at the configuration request and one at the monitor start: the request goes
    // out before the observer is added, and the observer exists before the monitor starts.
    const QStringList lastSteps{"config request, observers 0", "monitor started, observers 1"};
    // Service start order: performance agent, WeChat, Weibo debug then registration, engine,
    // analytics logging, crash reports, analytics start with its channel.
    const QStringList services{"agent 0123456789abcdef0123456789abcdef",
                               "wechat register wx0123456789abcdef",
                               "weibo debug 1",
                               "weibo register 1234567890",
                               "engine start",
                               "analytics log 1",
                               "analytics crash 1",
                               "analytics start 0123456789ABCDEF0123456789ABCDEF App Store"};
    launch();
    // Without an account only the welcome screen is built, between the services and the last two
    // steps.
    EXPECT_EQ(log_.lines, services + QStringList{"screen welcome"} + lastSteps);
    EXPECT_EQ(app_->window(), ui::Window::keyWindow());
    EXPECT_TRUE(app_->window()->isVisible());
    EXPECT_EQ(engine_.delegate.load(), &handler_);
    // The configuration file is fetched exactly once per launch.
    EXPECT_EQ(stub_.hits("/app/ios/zl/iphone_config.xml"), 1);
    EXPECT_TRUE(app_->isNetReachable()); // a loopback host is reachable
    EXPECT_EQ(logins(), 0);              // no account: the reachable report logs nobody in

    // The first application goes before the account is stored and the second launch runs, so only
    // the second launch's lines are compared.
    app_.reset();
    log_.lines.clear();
    storeAccount();
    launch();
    // The first reachable report logs in again.
    const QStringList withAccount{"engine login 1001 secret-password", "screen contacts",
                                  "screen recents", "screen settings"};
    // With an account, launch logs in at once and builds the three tab screens; then, after the
    // monitor starts, the first reachable report logs in a second time.
    EXPECT_EQ(log_.lines, services + withAccount + lastSteps +
                              QStringList{"engine login 1001 secret-password"});
    EXPECT_NE(app_->tabbar(), nullptr);
}

TEST_F(AppDelegateTest, MalformedRegistrationKeysAreNamedAndStillUsed) {
    // The fixture's environment is replaced by one without a configuration base or analytics key
    // and with short registration keys.
    env_.reset();
    env_ = std::make_unique<NetTestEnvironment>(
        QVariantMap{}, QVariantMap{{"AppDelegate.wechatAppId", "wechat"},
                                   {"AppDelegate.weiboAppKey", "12345"},
                                   {"AppDelegate.reachabilityHost", "127.0.0.1"}});
    launch();
    EXPECT_TRUE(capture_.contains("deployment key AppDelegate.wechatAppId is malformed"));
    EXPECT_TRUE(capture_.contains("deployment key AppDelegate.weiboAppKey is malformed"));
    // A missing key is reported as not set, which is worded differently from a malformed one.
    EXPECT_TRUE(capture_.contains("deployment key AppDelegate.analyticsAppKey is not set"));
    // Malformed values are still passed on to the registrations unchanged.
    EXPECT_TRUE(log_.lines.contains("wechat register wechat"));
    EXPECT_TRUE(log_.lines.contains("weibo register 12345"));
}

// Launched with a stored account, reachable, logged in.
class SessionTest : public AppDelegateTest {
protected:
    // Every session test starts logged in, with the engine's recorded commands cleared, so it sees
    // only the commands it causes.
    void SetUp() override {
        AppDelegateTest::SetUp();
        storeAccount();
        launch();
        // The event SetUp expects to leave the application logged in.
        event(0);
        ASSERT_TRUE(app_->isLoginOK());
        engine_.clear();
    }
};

// Each of seven errors logs out (seven logouts), but only the first six log in again: retryTime
// counts up to 6 and the seventh error finds the limit reached.
TEST_F(SessionTest, SevenLoginErrorsMakeSixReloginsAndALoginResetsTheCount) {
    for (int i = 0; i < 7; ++i)
        event(1, 408);
    EXPECT_EQ(logins(), 6);
    EXPECT_EQ(app_->retryTime(), 6);
    EXPECT_EQ(engine_.commands().filter("logout").size(), 7);

    // A successful login after an explicit login() brings the count back to 0, so the next error
    // relogs once.
    app_->login(); // a screen logs in again
    event(0);
    EXPECT_EQ(app_->retryTime(), 0);
    engine_.clear();
    event(1, 500);
    EXPECT_EQ(logins(), 1);
}

// One error counts a retry; once marked unreachable, a further error neither logs in nor adds to
// the count, and the application is not logged in.
TEST_F(SessionTest, AnErrorWhileUnreachableMakesNoRelogin) {
    event(1, 408);
    ASSERT_EQ(app_->retryTime(), 1);
    app_->setIsNetReachable(false);
    app_->login();
    engine_.clear();
    event(1, 408);
    EXPECT_EQ(logins(), 0);
    EXPECT_EQ(app_->retryTime(), 1);
    EXPECT_FALSE(app_->isLoginOK());
}

// Each case stores the account and logs in again first, because the previous case's button forgot
// it.
TEST_F(SessionTest, WrongPasswordAndKickAlertsForgetTheAccount) {
    struct Case {
        int code;
        QVariant info;
        QString message;
    };
    const Case cases[] = {
        {1, 403, "密码错误，用户验证失败"},
        {2, {}, "您的ZOdu账号已在其它地方登录，请注意账号安全。如果这不是您的操作，建议重置密码。"},
    };
    for (const Case& c : cases) {
        storeAccount();
        app_->login();
        event(0);
        engine_.clear();
        // Either event ends any call and logs out with no relogin, then shows a single-button
        // alert.
        event(c.code, c.info);
        EXPECT_EQ(logins(), 0);
        EXPECT_EQ(engine_.commands(), (QStringList{"endCall", "logout"}));
        ui::AlertView* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        // The account is only forgotten when the button is pressed; pressing it builds the welcome
        // screen, then the login screen showing its first subview.
        EXPECT_TRUE(UConfig::hasUserInfo()); // nothing forgotten before the button
        log_.lines.clear();
        alert->clickButton(0);
        EXPECT_FALSE(UConfig::hasUserInfo());
        EXPECT_EQ(log_.lines, (QStringList{"screen welcome", "screen login", "login subview 0"}));
    }
}

// login() without a success event leaves the application not logged in, so the later event changes
// nothing and shows no alert.
TEST_F(SessionTest, AKickWhileLoggedOutIsIgnored) {
    app_->logout();
    app_->login();
    engine_.clear();
    event(2);
    EXPECT_TRUE(engine_.commands().isEmpty());
    EXPECT_EQ(topAlert(), nullptr);
}

// Activation, login and showHome all run again after launch; a single error still gives exactly
// one relogin, so the engine's events are handled once, not once per call.
TEST_F(SessionTest, ObservedOnceWhateverRegistersAndNotAfterLogout) {
    app_->applicationDidBecomeActive();
    app_->login();
    app_->showHome();
    engine_.clear();
    event(1, 500);
    EXPECT_EQ(logins(), 1);

    // After logout the same error gives no commands at all.
    app_->logout();
    engine_.clear();
    event(1, 500);
    EXPECT_TRUE(engine_.commands().isEmpty());
}

// An empty argument names no monitor, so the change is ignored even while offline.
TEST_F(SessionTest, ReachabilityLogsOutAndBackIn) {
    network_.setOnline(false); // the watched host is loopback: always reachable
    app_->reachabilityChanged({});
    EXPECT_TRUE(engine_.commands().isEmpty()); // no monitor named: nothing happens
    // A monitor on another host, started while offline, reports unreachable, which ends any call
    // and logs out; going online again gives exactly one login.
    platform::ReachabilityMonitor unreachable("host.test");
    network_.setOnline(false);
    unreachable.startNotifier();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app_->isNetReachable());
    EXPECT_EQ(engine_.commands(), (QStringList{"endCall", "logout"}));
    network_.setOnline(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(app_->isNetReachable());
    EXPECT_EQ(logins(), 1);
}

// Activation posts each notification once; the gift request leaves exactly 1000 ms later: nothing
// at 999 ms, one ios_login request at 1000 ms.
TEST_F(SessionTest, EachActivationWithANumberAsksForTheDailyGiftOneSecondLater) {
    NotificationSpy active("DownLoadSmvNotification");
    NotificationSpy addressBook("ABAddressBookGet");
    app_->applicationWillEnterForeground();
    app_->applicationDidBecomeActive();
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(addressBook.count(), 1);
    harness_.advance(999);
    EXPECT_TRUE(rewardChannels().isEmpty());
    harness_.advance(1);
    ASSERT_TRUE(waitForQueueIdle(env_->net()));
    EXPECT_EQ(rewardChannels(), QStringList{"ios_login"});

    // A second activation asks again, making two requests.
    app_->applicationDidBecomeActive();
    harness_.advance(1000);
    ASSERT_TRUE(waitForQueueIdle(env_->net()));
    EXPECT_EQ(rewardChannels().size(), 2);

    // Without a phone number activation sends no request, so the count stays at two.
    UConfig::setPNumber(QString());
    app_->applicationDidBecomeActive();
    harness_.advance(1000);
    ASSERT_TRUE(waitForQueueIdle(env_->net()));
    EXPECT_EQ(rewardChannels().size(), 2);
}

// A call while the engine is not registered ends with the alert; its "确定" a second later
// puts the login screen at the root, which takes the call screen away before its own close:
// the call is recorded and the recents tab told all the same, once.
TEST_F(SessionTest, ANotRegisteredCallIsRecordedWhenTheLoginScreenReplacesIt) {
    // The call history lives in a temporary file shared for this test only.
    QTemporaryDir dir;
    std::unique_ptr<DKDatabase> store = DKDatabase::open(dir.filePath("ZLCall.db"));
    platform::ScopedShared<DKDatabase> storeScope(*store);
    NotificationSpy dismissed("CallViewDismissView");
    ZLCall record;
    record.address = "13900000001";
    record.date = 1000;
    QPointer<CallViewController> call =
        CallViewController::open(app_->window()->rootViewController(), record.address, {}, record);
    ASSERT_TRUE(call);
    // After 1000 ms the unregistered call shows the offline alert.
    harness_.advance(1000);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "由于网络原因应用已掉线，请重新登录");
    ASSERT_TRUE(tapAlertButton("确定"));
    harness_.settle();
    EXPECT_TRUE(log_.lines.contains("screen login"));
    // The call screen is dismissed once and its call recorded once with zero duration, even though
    // the login screen replaced it.
    EXPECT_EQ(dismissed.count(), 1);
    QList<ZLCall> calls = store->readAllZLCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().address, record.address);
    EXPECT_EQ(calls.first().duration, 0u);
    // Letting the call screen's own closing time pass adds no second dismissal and no second
    // record.
    harness_.advance(3200);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(store->readAllZLCalls().size(), 1);
}

TEST_F(SessionTest, ScreenServices) {
    struct Case {
        QVariant iso; // null: no provider
        bool china;
    };
    // A missing, empty, "cn", "hk" or "ct" country code counts as China; "us" does not.
    for (const Case& c : {Case{{}, true}, Case{"", true}, Case{"cn", true}, Case{"hk", true},
                          Case{"ct", true}, Case{"us", false}}) {
        if (c.iso.isNull())
            platform::UserDefaults::shared().removeObjectForKey("Carrier/ISOCountryCode");
        else
            platform::UserDefaults::shared().setValue("Carrier/ISOCountryCode", c.iso);
        EXPECT_EQ(app_->checkChinaMobile(), c.china) << c.iso.toString().toStdString();
    }
    // The minute, expiry and date values read back exactly as set.
    app_->setStrMinute("60");
    app_->setStrExpireDate("2026-12-31");
    app_->setDateArr({"a", "b"});
    EXPECT_EQ(app_->getStrMinute(), "60");
    EXPECT_EQ(app_->getStrExpireDate(), "2026-12-31");
    EXPECT_EQ(app_->getDateArr(), (QVariantList{"a", "b"}));

    // Notselected makes the tab bar refuse clicks; Canselected lifts it.
    app_->Notselected();
    EXPECT_TRUE(app_->tabbar()->NotClick());
    app_->Canselected();
    EXPECT_FALSE(app_->tabbar()->NotClick());
}

TEST_F(SessionTest, SharesAskForTheirChannelsRewards) {
    // Scene 1 is stored first, so the link sent afterwards carries it, as a link rather than plain
    // text.
    app_->changeScene(1);
    app_->sendLinkContent();
    ASSERT_EQ(wechat_.sent.size(), 1);
    const platform::SendMessageToWXReq sent = wechat_.sent.constFirst();
    EXPECT_FALSE(sent.bText);
    EXPECT_EQ(sent.scene, 1);
    EXPECT_EQ(sent.message.title, "拨号神器！秒杀微信电话本，国际国内手机座机全免费，速抢!");
    EXPECT_EQ(sent.message.thumbImage, "DKVoipIcon.png");
    EXPECT_EQ(sent.message.webpageUrl, "http://family.test/static/ZL/zl_index.html");

    using WX = platform::WXResponse;
    // A successful send is rewarded for the scene current at the time: 1 for moments, then 0 for
    // friends; a cancelled send (-2) or another kind of answer asks nothing.
    app_->responseReceived(WX{WX::Kind::SendMessage, 0}); // moments
    app_->changeScene(0);
    app_->responseReceived(WX{WX::Kind::SendMessage, 0});  // a friend
    app_->responseReceived(WX{WX::Kind::SendMessage, -2}); // cancelled
    app_->responseReceived(WX{WX::Kind::Other, 0});
    using WB = platform::WBResponse;
    // Weibo rewards only a send with code 0; the authorization answer stores its token instead.
    app_->responseReceived(WB{WB::Kind::SendMessage, 0, {}});
    app_->responseReceived(WB{WB::Kind::SendMessage, 1, {}});
    app_->responseReceived(WB{WB::Kind::Authorize, 0, "token-1"});
    ASSERT_TRUE(waitForQueueIdle(env_->net()));
    EXPECT_EQ(rewardChannels(), (QStringList{"ios_share_wenxin_friends", "ios_share_wenxin_moments",
                                             "ios_share_wenbo"}));
    EXPECT_EQ(app_->wbtoken(), "token-1");

    // A WeChat answer goes to Weibo unless the WeChat share is flagged.
    log_.lines.clear();
    // Without the WeChat flag openURL goes to Weibo, whose recording answers false; with it WeChat
    // handles the URL and answers true; handleOpenURL goes to Weibo either way.
    const QUrl answer("wxtest://response?request=1&kind=send&code=0");
    EXPECT_FALSE(app_->openURL(answer, {}, {}));
    app_->setIsWXShare(true);
    EXPECT_TRUE(app_->openURL(answer, {}, {}));
    EXPECT_FALSE(app_->handleOpenURL(answer));
    EXPECT_EQ(log_.lines,
              (QStringList{"weibo url " + answer.toString(), "wechat url " + answer.toString(),
                           "weibo url " + answer.toString()}));
}

} // namespace
