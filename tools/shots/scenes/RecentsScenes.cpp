// SPDX-License-Identifier: GPL-3.0-or-later
// recents.*: the recents tab in the home screen over a made-up address book and call history:
// the call list, the empty list, the clock title, the dial pad with and without search
// results, a row swiped for deletion, the copy/paste menu, the minutes header with and without
// data, the minutes pop-up and the daily-gift pop-up.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "SceneKit.h"
#include "support/InMemoryCredentialStore.h"
#include "support/account/FakeAccountService.h"
#include "support/contacts/ContactsWorld.h"
#include "support/ui/Touch.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

// The scenes' book without its Latin names: "6" then gives name rows and a number row above
// the pad.
QList<platform::Person> chineseBook() {
    QList<platform::Person> book = sceneAddressBook();
    book.removeIf([](const platform::Person& p) {
        return !p.lastName.isEmpty() && p.lastName.front().unicode() < 0x80;
    });
    return book;
}

// 2014-05-01 14:30 in China, a Thursday.
const QDateTime kNow(QDate(2014, 5, 1), QTime(14, 30), QTimeZone("Asia/Shanghai"));

ZLCall call(const QString& number, qint64 secondsAgo, quint32 talkSeconds) {
    ZLCall record;
    record.address = number;
    record.date = quint64(kNow.toMSecsSinceEpoch() - secondsAgo * 1000);
    record.duration = talkSeconds;
    record.flags = 5;
    return record;
}

// Oldest first, as they were placed: two calls to 张三 in a row fold into one run.
QList<ZLCall> history() {
    const qint64 day = 86400;
    return {call("02162345678", 9 * day, 0),       call("13788889999", 6 * day + 3600, 312),
            call("15013800001", 3 * day, 45),      call("18600002222", 2 * day + 7200, 0),
            call("13611112222", day + 1800, 1260), call("13800138000", 5 * 3600, 95),
            call("13800138000", 2 * 3600, 38),     call("02162345678", 40 * 60, 0),
            call("13566667777", 10 * 60, 187)};
}

struct Setup {
    bool minutesSwitch = false;
    bool chinaMobile = true;
    QList<ZLCall> calls = history();
    QString minutes; // the account's remaining minutes; none: every look-up fails
};

// The model, search index, call history and account service of a scene; dies with its window.
class World : public QObject {
public:
    explicit World(ScreenHarness& harness) : QObject(&harness.window()) {
        contacts.makeModel(chineseBook());
    }
    ContactsWorld contacts;
    FakeAccountService account;
    platform::ScopedShared<AccountService> accountScope{account};
    InMemoryCredentialStore credentials; // the scenes stay away from the user's keyring
    platform::ScopedShared<platform::CredentialStore> credentialScope{credentials};
};

PackageInfoResult plans(const QString& minutes) {
    PackageInfo plan;
    plan.setStrName(QStringLiteral("每日赠送"));
    plan.setStrExpireDate(QStringLiteral("2014-05-31"));
    PackageInfoResult result;
    result.setResultCode(1);
    result.setStrFreeMinute(minutes);
    result.setStrPayMinute(QStringLiteral("0"));
    result.setFreeArray({plan});
    return result;
}

// The home screen on the recents tab, settled.
LatestCallViewController* showRecents(ScreenHarness& harness, const Setup& setup = {}) {
    harness.clock().setNowMs(kNow.toMSecsSinceEpoch());
    harness.app().chinaMobile = setup.chinaMobile;
    platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"),
                                              setup.minutesSwitch);
    UConfig::setUID(QStringLiteral("10001"));
    auto* world = new World(harness);
    for (const ZLCall& record : setup.calls)
        world->contacts.store->addCall(record);
    if (!setup.minutes.isEmpty())
        world->account.script(QStringLiteral("getPackageInfo"), plans(setup.minutes));
    auto screen = std::make_unique<LatestCallViewController>();
    LatestCallViewController* shown = screen.get();
    buildHome(harness, std::move(screen));
    harness.settle();
    return shown;
}

// The pad raised by a tap on the selected middle tab, then `digits` keyed in.
LatestCallViewController* typeOnPad(ScreenHarness& harness, const QString& digits,
                                    const Setup& setup = {}) {
    LatestCallViewController* screen = showRecents(harness, setup);
    tap(harness.window().findChild<HomeTabbar*>()->latestCallButton());
    harness.settle();
    for (const QChar digit : digits) {
        ui::Button* key = screen->keyboard()->keyFor(QString(digit));
        QTest::mousePress(key, Qt::LeftButton, {}, key->rect().center());
        QTest::mouseRelease(key, Qt::LeftButton, {}, key->rect().center());
    }
    harness.settle();
    return screen;
}

const SceneRegistration list("recents.list", [](ScreenHarness& h) { showRecents(h); });
const SceneRegistration empty("recents.empty", [](ScreenHarness& h) {
    Setup setup;
    setup.calls = {};
    showRecents(h, setup);
});
const SceneRegistration clock("recents.title_clock", [](ScreenHarness& h) {
    Setup setup;
    setup.chinaMobile = false;
    showRecents(h, setup);
});
const SceneRegistration pad("recents.pad", [](ScreenHarness& h) { typeOnPad(h, QString()); });
const SceneRegistration search6("recents.pad_search_6",
                                [](ScreenHarness& h) { typeOnPad(h, QStringLiteral("6")); });
const SceneRegistration noResult("recents.no_result",
                                 [](ScreenHarness& h) { typeOnPad(h, QStringLiteral("5555")); });
const SceneRegistration swipe("recents.swipe_delete", [](ScreenHarness& h) {
    showRecents(h)->tableview()->swipeDelete(ui::IndexPath{0, 1});
});
const SceneRegistration paste("recents.paste_menu", [](ScreenHarness& h) {
    LatestCallViewController* screen = typeOnPad(h, QStringLiteral("13800138000"));
    ui::View* bar = screen->navigationController()->navigationBar();
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->rect().center());
    h.advance(700);
});
const SceneRegistration header30("recents.header_30", [](ScreenHarness& h) {
    Setup setup;
    setup.minutesSwitch = true;
    setup.minutes = QStringLiteral("30");
    showRecents(h, setup);
});
const SceneRegistration headerNoData("recents.header_nodata", [](ScreenHarness& h) {
    Setup setup;
    setup.minutesSwitch = true;
    showRecents(h, setup);
});
const SceneRegistration details("recents.details_popup", [](ScreenHarness& h) {
    Setup setup;
    setup.minutesSwitch = true;
    setup.minutes = QStringLiteral("30");
    tap(showRecents(h, setup)->showButton());
});
const SceneRegistration gift("recents.daily_gift", [](ScreenHarness& h) {
    Setup setup;
    setup.minutesSwitch = true;
    setup.minutes = QStringLiteral("30");
    showRecents(h, setup);
    h.notifications().post(QStringLiteral("firstTimeLogin"));
});

} // namespace
