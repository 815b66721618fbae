// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tab and what it leads to: settings with the switch on and off, the about page
// and its dialogs, the earn-minutes hub, the SMS invitation picker and the family-app page.
#include "../SceneRegistry.h"
#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Core/Settings/AboutZLViewController.h"
#include "DKVoip/Core/Settings/DownLoadSmvViewController.h"
#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "DKVoip/Core/Settings/SMSViewController.h"
#include "DKVoip/Core/Settings/SettingViewController.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/WebView.h"
#include "SceneKit.h"
#include "support/FakeAddressBook.h"
#include "support/NotificationSpy.h"
#include "support/session/StandInServer.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>
#include <QTest>
#include <cstdio>

namespace {

// The settings screen on the home bar's third tab.
SettingViewController* settingsTab(ScreenHarness& harness, bool switchOn) {
    // The switch is stored under `kIsShowUserPay` before any screen is built. The
    // "settings.switch_on" and "settings.switch_off" scenes differ only in this value.
    platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"), switchOn);
    // Sets a fixed phone number before the home scene exists, so screens built afterwards all see
    // the same value.
    UConfig::setPNumber(QStringLiteral("13900000007"));
    HomeScene home = buildHome(harness);
    // A raw pointer is kept before `push` takes the `unique_ptr`. From then on the navigation
    // stack owns the screen and `raw` only observes it.
    auto settings = std::make_unique<SettingViewController>();
    SettingViewController* raw = settings.get();
    raw->navigationItem().hidesBackButton = true; // stands in for the stack's root
    // Stack index 2 is the third tab. The push is not animated, so the screen is already in place
    // when the tab button is tapped.
    home.stacks[2]->push(std::move(settings), false);
    // Selects the tab through its bar button, the way a user reaches it.
    tap(home.bar->settingButton());
    return raw;
}

// `screen` pushed over the settings tab, as a user reaches it.
template <class T> T* pushed(ScreenHarness& harness, std::unique_ptr<T> screen) {
    // Every pushed screen starts from the settings tab with the switch on.
    SettingViewController* settings = settingsTab(harness, true);
    T* raw = screen.get();
    // The flag is raised on the settings screen only for the length of this push and cleared again
    // straight after it.
    settings->setHidesBottomBarWhenPushed(true);
    settings->navigationController()->push(std::move(screen), false);
    settings->setHidesBottomBarWhenPushed(false);
    // Lets the harness settle before the pointer is handed back, so callers act on a screen that
    // is already shown.
    harness.settle();
    return raw;
}

// `latest` is the version the reply reports. A non-empty `state` adds one `IOS_upgradeList` entry
// carrying that `updateState`; an empty one leaves the list out. So "about.optional_update" sends
// "1.2" plus an entry with state "0", while "about.forced_update" sends "1.2" and no list.
AboutZLViewController* aboutWith(ScreenHarness& harness, const QString& latest,
                                 const QString& state) {
    // Fixes the running version at "1.1.1", so each reported `latest` is compared against the same
    // value on every run.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.1"));
    auto* about = pushed(harness, std::make_unique<AboutZLViewController>());
    QVariantMap app{{"IOS_latestVersion", latest},
                    {"IOS_appUpdataUrl", "http://127.0.0.1/new.html"},
                    {"IOS_forceHintMsg", QStringLiteral("发现重要更新$$$请升级后继续使用")}};
    if (!state.isEmpty()) {
        const QVariantMap entry{
            {"version", "1.11"},
            {"updateDetails", QStringLiteral("1. 通话更清晰$$$2. 修复已知问题")},
            {"updateState", state}};
        app.insert("IOS_upgradeList", QVariantMap{{"Element", entry}});
    }
    // The reply goes straight into the controller's callback under its own connect ID, so no
    // request is sent. The trailing 0 is passed through unchanged.
    about->callBackWithConnectID(AboutZLViewController::kConnectID,
                                 QVariantMap{{"Application", app}}, 0);
    return about;
}

// The address-book model over a few made-up people, installed for the rest of the run.
void contacts() {
    // These locals are static, so the book, index, model and scope outlive this call and stay
    // installed for the rest of the run.
    static FakeAddressBook book;
    static class : public ContactIndex {
        void AddContact(int, const QString&, const QStringList&) override {}
        void ReplaceContact(int, const QString&, const QStringList&) override {}
        void DeleteContact(int) override {}
    } index;
    static std::unique_ptr<ContactManager> model;
    // Holding the `ScopedShared` keeps `model` installed as the shared `ContactManager` for as
    // long as the scope lives.
    static std::unique_ptr<platform::ScopedShared<ContactManager>> scope;
    // Any later call returns here, so every picker scene shares one model and the people list is
    // built only once.
    if (model)
        return;
    // The second and third entries share a name but carry different numbers.
    const char* names[][2] = {{"安娜", "13900000001"}, {"白雪", "13900000002"},
                              {"白雪", "01065551234"}, {"陈晨", "13900000004"},
                              {"Mike", "13900000005"}, {"周舟", "13900000006"}};
    QList<platform::Person> people;
    for (int i = 0; i < int(std::size(names)); ++i) {
        platform::Person p;
        // Record IDs run from 1 to 6, following the array order.
        p.recordID = i + 1;
        p.firstName = QString::fromUtf8(names[i][0]);
        p.phones = {QString::fromUtf8(names[i][1])};
        people << p;
    }
    book.setStatus(platform::AuthorizationStatus::Authorized);
    book.setPeople(people);
    // The spy is created before the model, so a notification posted while the model is being
    // created is not missed.
    NotificationSpy rebuilt(QStringLiteral("ABAddressBookGet"));
    model = ContactManager::create(book.factory(), index);
    scope = std::make_unique<platform::ScopedShared<ContactManager>>(*model);
    // Waits up to 5000 ms for one notification. On timeout it only prints a warning and the scene
    // carries on.
    if (!rebuilt.waitForCount(1, 5000))
        std::fprintf(stderr, "sms: the address book did not load\n");
}

SMSViewController* picker(ScreenHarness& harness) {
    contacts();
    auto* sms = pushed(harness, std::make_unique<SMSViewController>());
    // Advances the harness by a further 100 after the push, before the picker is returned.
    harness.advance(100);
    return sms;
}

// Each registration is a namespace-scope constant, so its scene is registered under its name
// during static initialisation.
const SceneRegistration switchOn("settings.switch_on",
                                 [](ScreenHarness& h) { settingsTab(h, true); });
const SceneRegistration switchOff("settings.switch_off",
                                  [](ScreenHarness& h) { settingsTab(h, false); });
const SceneRegistration about("about", [](ScreenHarness& h) {
    pushed(h, std::make_unique<AboutZLViewController>());
});
const SceneRegistration optional("about.optional_update",
                                 [](ScreenHarness& h) { aboutWith(h, "1.2", "0"); });
const SceneRegistration forced("about.forced_update",
                               [](ScreenHarness& h) { aboutWith(h, "1.2", ""); });
// The reported latest version equals the list entry's "1.11".
const SceneRegistration latest("about.latest", [](ScreenHarness& h) { aboutWith(h, "1.11", "0"); });
const SceneRegistration logout("about.logout_confirm", [](ScreenHarness& h) {
    pushed(h, std::make_unique<AboutZLViewController>());
    // Finds the button by its title and taps it, which brings up the confirmation.
    tapButtonTitled(QStringLiteral("退出登录"));
});

const SceneRegistration badges("earn.badges", [](ScreenHarness& h) {
    // `payState` is written before the hub is pushed, so the hub reads these values when it is
    // built.
    platform::UserDefaults::shared().setValue(
        QStringLiteral("payState"),
        QVariantMap{{"status", 1}, {"shareWenbo", 1}, {"shareSMSFriends", 1}});
    pushed(h, std::make_unique<PhoneRateViewController>());
});
const SceneRegistration notInstalled("earn.not_installed_toast", [](ScreenHarness& h) {
    auto* hub = pushed(h, std::make_unique<PhoneRateViewController>());
    hub->listView()->tapRow({0, 1});
});

const SceneRegistration smsRows("sms.rows", [](ScreenHarness& h) {
    SMSViewController* sms = picker(h);
    sms->contactView()->tapRow({1, 0});
});
const SceneRegistration smsAll("sms.all_selected", [](ScreenHarness& h) {
    picker(h);
    tapButtonTitled(QStringLiteral("全选"));
});
const SceneRegistration smsIndex("sms.index_label", [](ScreenHarness& h) {
    SMSViewController* sms = picker(h);
    // Calls the index-title lookup directly for "C" at index 2, instead of touching the index
    // strip.
    sms->sectionForSectionIndexTitle(sms->contactView(), QStringLiteral("C"), 2);
});
const SceneRegistration smsNoSms("sms.no_sms_alert", [](ScreenHarness& h) {
    // Must be set before the picker is built and the invite is tapped.
    h.messageComposer().canSend = false;
    SMSViewController* sms = picker(h);
    sms->contactView()->tapRow({0, 0});
    // The title carries the selection count, so "(1)" only matches after the single row tap just
    // above it.
    tapButtonTitled(QStringLiteral("短信邀请(1)"));
});

const SceneRegistration family("family_page", [](ScreenHarness& h) {
    // Both the server and the environment are static. They are built the first time this scene
    // runs and are kept for the rest of the run.
    static std::unique_ptr<StandInServer> web = StandInServer::makerWeb();
    // Its own deployment (the family page's host) and request queue for the rest of the run.
    static NetTestEnvironment env({},
                                  {{QStringLiteral("AppDelegate.familyWebBase"), web->baseUrl()}});
    auto* page = pushed(h, std::make_unique<DownLoadSmvViewController>());
    // Polls for up to 5000 ms until the web view stops loading. On timeout it prints a warning and
    // carries on.
    if (!QTest::qWaitFor([page] { return !page->webView()->isLoading(); }, 5000))
        std::fprintf(stderr, "family_page: the page did not load\n");
});

} // namespace
