// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/AppDelegate/AppDelegate.h"

#include "DKNetLibrary/Network/NetController.h"
#include "DKNetLibrary/VersionControl/DKControllerVersionTool.h"
#include "DKVoip/AppDelegate/AppConfigRequest.h"
#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Common/HomeTabbar.h"
#include "DKVoip/Libs/NetworkConfig/URLConfig.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/VoIPEventHandler.h"
#include "DKVoip/RootScreens.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Monitoring/PerformanceAgent.h"
#include "Platform/Reachability/ReachabilityMonitor.h"
#include "Platform/Telephony/CarrierInfo.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/UrlOpener.h"
#include "Platform/UI/Window.h"
#include "VuDOZAD/VoIPEngine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcApp, "dkvoip.app")

namespace {

QString deploymentSecret(const char* key) {
    return platform::Deployment::shared().secret(QString::fromLatin1(key));
}

} // namespace

AppDelegate::AppDelegate(RootScreens& screens, QObject* parent)
    : QObject(parent), screens_(screens), config_(new AppConfigRequest(this)) {}

AppDelegate::~AppDelegate() {
    stopObservingVoIPEvents();
    if (reachabilityObserver_)
        platform::NotificationCenter::shared().removeObserver(reachabilityObserver_);
    // The monitor's callbacks hold this object weakly; it goes before the window.
    hostReach_.reset();
}

bool AppDelegate::didFinishLaunching() {
    window_ = std::make_unique<ui::Window>();
    window_->setBackgroundColor(Qt::white);
    window_->show();

    platform::PerformanceAgent::shared().start(deploymentSecret("AppDelegate.performanceAppId"));
    platform::WeChatShare::shared().registerApp(deploymentSecret("AppDelegate.wechatAppId"));
    platform::WeiboShare& weibo = platform::WeiboShare::shared();
    weibo.setDebugMode(true);
    weibo.registerApp(deploymentSecret("AppDelegate.weiboAppKey"));
    isLoginOK_ = false;

    NetController::shareNetController().setEnvironmentTable(URLConfig::table());
    DKControllerVersionTool::shareVersionTool().setUrlOpener(
        [](const QUrl& url) { return ui::UrlOpener::shared().open(url); });

    voipCore_ = &VoIPEngine::shared();
    voipCore_->start();
    voipHandler_ = &VoIPEventHandler::sharedInstance();

    platform::Analytics& analytics = platform::Analytics::shared();
    analytics.setLogEnabled(true);
    analytics.setCrashReportEnabled(true);
    analytics.startWithAppkey(deploymentSecret("AppDelegate.analyticsAppKey"),
                              QStringLiteral("App Store"));

    ContactManager::sharedContactManager();

    if (UConfig::hasUserInfo()) {
        login();
        showHome();
    } else {
        showLogin_Register();
    }
    sentAppConfigRequest();

    reachabilityObserver_ = platform::NotificationCenter::shared().addObserver(
        QString::fromLatin1(platform::kReachabilityChangedNotification), this,
        [this](const platform::Notification& n) { reachabilityChanged(n); });
    hostReach_ = std::make_unique<platform::ReachabilityMonitor>(
        platform::Deployment::shared().string(QStringLiteral("AppDelegate.reachabilityHost")));
    // The callbacks run on the monitor's worker: they hop to the main thread and hold this
    // object weakly (the pointer is made here and read only there).
    const QPointer<AppDelegate> self(this);
    const auto report = [self](bool reachable) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, reachable] {
                if (self)
                    self->setIsNetReachable(reachable);
            },
            Qt::QueuedConnection);
    };
    hostReach_->reachableBlock = [report](platform::ReachabilityMonitor*) { report(true); };
    hostReach_->unreachableBlock = [report](platform::ReachabilityMonitor*) { report(false); };
    hostReach_->startNotifier();
    return true;
}

void AppDelegate::applicationWillEnterForeground() {
    platform::NotificationCenter::shared().post(QStringLiteral("ABAddressBookGet"));
}

void AppDelegate::applicationDidBecomeActive() {
    observeVoIPEvents();
    platform::NotificationCenter::shared().post(QStringLiteral("DownLoadSmvNotification"));
    if (!UConfig::getPNumber().isNull())
        platform::Scheduler::shared().after(1000, this, [this] { sendSevice(); });
}

void AppDelegate::sentAppConfigRequest() {
    config_->sentAppConfigRequest();
}

void AppDelegate::showLogin_Register() {
    auto navigation =
        std::make_unique<BaseNavigationController>(screens_.makeLogin_Register_ViewController());
    navigation->setNavigationBarHidden(true, false);
    window_->setRootViewController(std::move(navigation));
}

void AppDelegate::presentLogin(int subView) {
    showLogin_Register();
    std::unique_ptr<LoginScreen> login = screens_.makeLoginViewController();
    LoginScreen* screen = login.get();
    auto navigation = std::make_unique<BaseNavigationController>(std::move(login));
    navigation->setNavigationBarHidden(true, false);
    window_->rootViewController()->present(std::move(navigation), false);
    screen->showSubView(subView);
}

void AppDelegate::showLoginViewController() {
    presentLogin(0);
}

void AppDelegate::showForgetPWViewController() {
    presentLogin(1);
}

void AppDelegate::showHome() {
    observeVoIPEvents();
    auto tabs = std::make_unique<ui::TabBarController>();
    std::vector<std::unique_ptr<ui::ViewController>> stacks;
    stacks.push_back(
        std::make_unique<BaseNavigationController>(screens_.makeContactViewController()));
    stacks.push_back(
        std::make_unique<BaseNavigationController>(screens_.makeLatestCallViewController()));
    stacks.push_back(
        std::make_unique<BaseNavigationController>(screens_.makeSettingViewController()));
    QList<ui::NavigationController*> navigations;
    for (const auto& stack : stacks)
        navigations << static_cast<ui::NavigationController*>(stack.get());
    tabs->setViewControllers(std::move(stacks), true);

    ui::TabBar* bar = tabs->tabBar();
    tabbar_ = new HomeTabbar(bar->bounds(), tabs.get());
    for (ui::NavigationController* navigation : navigations)
        navigation->navigationBar()->setShadowImage(QPixmap());
    bar->setBackgroundImage(QPixmap());
    bar->setShadowImage(QPixmap());
    bar->addSubview(tabbar_);
    window_->setRootViewController(std::move(tabs));
}

void AppDelegate::Notselected() {
    if (!tabbar_)
        return;
    for (ui::Button* button :
         {tabbar_->latestCallButton(), tabbar_->settingButton(), tabbar_->contactButton()}) {
        if (button)
            button->setUserInteractionEnabled(false);
    }
    tabbar_->setNotClick(true);
}

void AppDelegate::Canselected() {
    if (!tabbar_)
        return;
    for (ui::Button* button :
         {tabbar_->latestCallButton(), tabbar_->settingButton(), tabbar_->contactButton()}) {
        if (button)
            button->setUserInteractionEnabled(true);
    }
    tabbar_->setNotClick(false);
}

void AppDelegate::showConnectionKind() {
    auto* alert = new ui::AlertView(QStringLiteral("提示"), QStringLiteral("当前无网络链接!"),
                                    std::nullopt, {QStringLiteral("OK")});
    alert->show();
    if (!alert->isVisibleAlert())
        delete alert;
}

bool AppDelegate::checkChinaMobile() const {
    const std::optional<platform::CarrierProvider> provider =
        platform::CarrierInfo::shared().subscriberCellularProvider();
    if (!provider || provider->isoCountryCode.isEmpty())
        return true;
    const QString code = provider->isoCountryCode;
    return code == QLatin1String("cn") || code == QLatin1String("hk") ||
           code == QLatin1String("ct");
}

void AppDelegate::writeSetting(const QString& key, const QVariant& value) {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    defaults.setValue(key, value);
    defaults.synchronize();
}

void AppDelegate::setStrMinute(const QString& minute) {
    writeSetting(QStringLiteral("minute"), minute);
}

QString AppDelegate::getStrMinute() const {
    return platform::UserDefaults::shared().stringForKey(QStringLiteral("minute"));
}

void AppDelegate::setStrExpireDate(const QString& date) {
    writeSetting(QStringLiteral("date"), date);
}

QString AppDelegate::getStrExpireDate() const {
    return platform::UserDefaults::shared().stringForKey(QStringLiteral("date"));
}

void AppDelegate::setDateArr(const QVariantList& dates) {
    writeSetting(QStringLiteral("dateArr"), dates);
}

QVariantList AppDelegate::getDateArr() const {
    return platform::UserDefaults::shared().arrayForKey(QStringLiteral("dateArr"));
}
