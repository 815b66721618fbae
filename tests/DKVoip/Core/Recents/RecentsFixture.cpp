// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentsFixture.h"

#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Common/BaseViewController.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Common/HomeTabbar.h"
#include "DKVoip/Core/Common/View/LatestCallCell.h"
#include "DKVoip/Core/RootScreens/ProductRootScreens.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableViewCell.h"
#include "support/ui/Touch.h"

#include <QRegularExpression>

// The only plan is one free plan ending 2026-03-31 and the paid part is "0", so the fetched
// minutes are freeMinutes and the expiry is that date.
PackageInfoResult packageWith(int code, const QString& freeMinutes) {
    PackageInfo plan;
    plan.setStrName(QStringLiteral("月套餐"));
    plan.setStrExpireDate(QStringLiteral("2026-03-31"));
    PackageInfoResult result;
    result.setResultCode(code);
    result.setStrFreeMinute(freeMinutes);
    result.setStrPayMinute(QStringLiteral("0"));
    result.setFreeArray({plan});
    return result;
}

// Person 1 holds kZhang and kShared and person 4 holds kShared too, so kShared belongs to two
// people; person 3 has no name. A UID is stored before any screen exists.
RecentsTest::RecentsTest() {
    makeModel({person(1, "张", "三", {kZhang, kShared}), person(2, "王", "五", {kWang}),
               person(3, "", "", {kNameless}), person(4, "李", "四", {kShared}),
               person(5, "马", "六", {kMa})});
    UConfig::setUID(QStringLiteral("u7"));
}

RecentsTest::~RecentsTest() {
    // The screens (a call screen included) go before the world and the engine they use.
    harness.window().setRootViewController(nullptr);
    harness.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The recents screen is the middle of three navigation stacks; the other two hold plain
// BaseViewControllers. The HomeTabbar is parented to the tab controller and laid over its bar's
// bounds.
void RecentsTest::openHome() {
    auto latest = ProductRootScreens().makeLatestCallViewController();
    screen = qobject_cast<LatestCallViewController*>(latest.get());
    // ASSERT_TRUE only leaves this helper; the calling test keeps running with a null screen.
    ASSERT_TRUE(screen) << "the maker gives the recents screen";
    auto home = std::make_unique<ui::TabBarController>();
    std::vector<std::unique_ptr<ui::ViewController>> stacks;
    stacks.push_back(
        std::make_unique<BaseNavigationController>(std::make_unique<BaseViewController>()));
    stacks.push_back(std::make_unique<BaseNavigationController>(std::move(latest)));
    stacks.push_back(
        std::make_unique<BaseNavigationController>(std::make_unique<BaseViewController>()));
    home->setViewControllers(std::move(stacks), true);
    homeBar = new HomeTabbar(home->tabBar()->bounds(), home.get());
    home->tabBar()->addSubview(homeBar);
    // The raw pointers are taken before ownership moves to the window; screen and tabs are
    // QPointers, so they turn null once those objects are deleted.
    tabs = home.get();
    harness.window().setRootViewController(std::move(home));
    harness.settle();
}

void RecentsTest::storeCalls(const QStringList& numbers) {
    const quint64 now = quint64(harness.clock().nowMs());
    // Walking the list backwards stores the first number last. Index i is dated (i + 1) minutes
    // before now and lasts 10 + i seconds; for three numbers the first is one minute old and the
    // third three minutes old.
    for (qsizetype i = numbers.size() - 1; i >= 0; --i) {
        ZLCall call;
        call.address = numbers[i];
        call.duration = quint32(10 + i);
        call.flags = 5;
        call.date = now - quint64(i + 1) * 60000;
        store->addCall(call);
    }
}

void RecentsTest::setUserPay(bool on) {
    platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"), on);
}

void RecentsTest::scriptMinutes(const QString& minutes) {
    account.script(QStringLiteral("getPackageInfo"), packageWith(1, minutes));
}

// The assertion runs right after changeTime, so under this fixture the scripted fetch has finished
// before changeTime returns.
void RecentsTest::knowMinutes(const QString& minutes) {
    scriptMinutes(minutes);
    screen->changeTime();
    ASSERT_EQ(screen->strMinute(), minutes);
}

void RecentsTest::showPad() {
    // After the notification, 400 ms pass so that the pad's rise completes before keys are used.
    harness.notifications().post(QStringLiteral("Show Keyboard"));
    harness.advance(400);
}

void RecentsTest::type(const QString& keys) {
    // Each character must map to an on-screen key; the ASSERT stops at the first character that
    // has none.
    for (const QChar key : keys) {
        ui::Button* button = screen->keyboard()->keyFor(QString(key));
        ASSERT_TRUE(button) << QString(key).toStdString();
        button->sendTap();
    }
}

QStringList RecentsTest::rows() const {
    // While something is typed, the table shows search rows, which rowTexts reads.
    if (!screen->inputStr().isEmpty())
        return rowTexts(screen->tableview());
    QStringList out;
    QList<ui::IndexPath> paths = screen->tableview()->visibleIndexPaths();
    // Visible index paths are sorted so the rows come out in table order; cells that are not
    // LatestCallCells are skipped.
    std::sort(paths.begin(), paths.end());
    for (const ui::IndexPath& ip : paths) {
        auto* row = qobject_cast<LatestCallCell*>(screen->tableview()->cellForRow(ip));
        if (!row)
            continue;
        const QString count = row->phoneLabel->text();
        // The count is joined with one space only when its label has text, so a row with an empty
        // count label gives just the name.
        out << (count.isEmpty() ? row->nameLabel->text() : row->nameLabel->text() + ' ' + count);
    }
    return out;
}

CallViewController* RecentsTest::callScreen() const {
    // Null when the recents screen presents nothing, or presents something other than a call
    // screen.
    return qobject_cast<CallViewController*>(screen->presentedViewController());
}

QStringList RecentsTest::engineCalls() const {
    QStringList out;
    // Only the engine's "call" commands are kept, each as its argument.
    for (const FakeVoIPEngine::Command& c : engine.commands())
        if (c.name == QLatin1String("call"))
            out << c.argument;
    return out;
}

ui::NavigationController* RecentsTest::nav() const {
    return screen->navigationController();
}

QStringList RecentsTest::appCalls(const QString& prefix) {
    // The prefix is escaped and anchored at the start, so its characters match literally and only
    // entries that begin with it are returned.
    return harness.app().calls.filter(QRegularExpression('^' + QRegularExpression::escape(prefix)));
}
