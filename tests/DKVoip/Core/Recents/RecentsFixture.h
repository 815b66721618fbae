// SPDX-License-Identifier: GPL-3.0-or-later
// The recents tab's test bed: the contacts world over a small fixture book (Chinese names, a
// nameless person, two numbers on one person, a number on two people), a real call-history
// file, the call screen on the recording engine, a scripted account service, and the home
// shell with the recents tab selected. Main thread only.
#pragma once

#include "DKVoip/Core/Contacts/ContactsFixture.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "support/account/FakeAccountService.h"

#include <QPointer>

class HomeTabbar;
class CallViewController;
namespace ui {
class NavigationController;
class TabBarController;
} // namespace ui

// Numbers of the fixture book.
inline const QString kZhang = QStringLiteral("13800138000");    // 张三, who also has kShared
inline const QString kShared = QStringLiteral("13900139000");   // 张三 and 李四
inline const QString kWang = QStringLiteral("13611112222");     // 王五
inline const QString kNameless = QStringLiteral("12345678");    // a person without a name
inline const QString kMa = QStringLiteral("18600006666");       // 马六
inline const QString kStranger = QStringLiteral("02166668888"); // nobody's

PackageInfoResult packageWith(int code, const QString& freeMinutes);

class RecentsTest : public ContactsFixture {
protected:
    RecentsTest();
    ~RecentsTest() override;

    // Builds the home shell through the product's maker and shows the recents tab.
    void openHome();
    // Stores one call per number, the first one newest, a minute apart before now.
    void storeCalls(const QStringList& numbers);
    // The feature switch "kIsShowUserPay".
    void setUserPay(bool on);
    // Scripts the account service's package answer from now on; unscripted, look-ups fail.
    void scriptMinutes(const QString& minutes);
    // The minutes become known through a fetch that gives `minutes`.
    void knowMinutes(const QString& minutes = QStringLiteral("30"));

    void showPad();                 // "Show Keyboard", then the pad's rise
    void type(const QString& keys); // touch-down and release of each key
    // "name (count)" of each visible call row, or "text|detail" of each search row.
    QStringList rows() const;
    CallViewController* callScreen() const;
    QStringList engineCalls() const;
    ui::NavigationController* nav() const;
    QStringList appCalls(const QString& prefix);

    FakeAccountService account;
    platform::ScopedShared<AccountService> accountScope{account};
    QPointer<LatestCallViewController> screen;
    QPointer<ui::TabBarController> tabs;
    QPointer<HomeTabbar> homeBar;
};
