// SPDX-License-Identifier: GPL-3.0-or-later
// A launch with the stored demo account: it registers without the login screens, fetches the
// configuration document (its switch shows the earn-minutes entry), asks for the day's login
// reward, and the about page's manual check answers with the served document's dialog.
#include "E2ETest.h"

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "DKVoip/Core/Settings/AboutZLViewController.h"
#include "DKVoip/Core/Settings/SettingViewController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "e2e/support/WaitFor.h"
#include "support/ui/Touch.h"

#include <QFile>
#include <QJsonDocument>
#include <algorithm>

namespace {

// The reward stand-in's records of "ios_login" requests.
QList<QJsonObject> loginRewards(const QString& path) {
    QFile file(path);
    QList<QJsonObject> found;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value("channelCode").toString() == QStringLiteral("ios_login"))
            found << record;
    }
    return found;
}

} // namespace

class Startup : public E2ETest {};

TEST_F(Startup, StoredAccountRegistersFetchesTheConfigurationAndAsksForTheLoginReward) {
    ASSERT_TRUE(startApp({.storedAccount = true}));
    ASSERT_STEP(user->waitRegistered());
    EXPECT_TRUE(user->isHome());
    // The configuration document was fetched and its switch list names this version.
    EXPECT_TRUE(waitFor(
        [] {
            return platform::UserDefaults::shared().boolForKey(QStringLiteral("kIsShowUserPay"));
        },
        DialerUser::kStepMs));
    const QString rewards = run->json().value("reward").toObject().value("requests").toString();
    ASSERT_TRUE(waitFor([&] { return !loginRewards(rewards).isEmpty(); }, DialerUser::kStepMs));
    runEventsFor(1000);
    const QList<QJsonObject> asked = loginRewards(rewards);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().value("resultCode").toInt(-1), 0)
        << "refused: " << asked.first().value("reason").toString().toStdString();

    // The day's first login: the gift pop-up over the recents tab, whose header shows the
    // account's free minutes.
    LatestCallViewController* recents = user->recents();
    ASSERT_NE(recents, nullptr);
    ASSERT_STEP(user->takeDailyGift());
    EXPECT_TRUE(waitFor(
        [&] {
            return recents->heaerdView() &&
                   recents->heaerdView()->tickerLabel()->text() == QStringLiteral("30");
        },
        DialerUser::kStepMs));
    runEventsFor(1000);

    ASSERT_STEP(user->showTab(DialerUser::Tab::Settings));
    auto* settings = qobject_cast<SettingViewController*>(user->frontScreen());
    ASSERT_NE(settings, nullptr);
    // Built when its tab first shows, after the switch came on: the earn-minutes row is there.
    const QList<ui::IndexPath> rows = settings->tableView()->visibleIndexPaths();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const ui::IndexPath& ip) {
        ui::TableViewCell* cell = settings->tableView()->cellForRow(ip);
        return cell && cell->textLabel()->text() == QStringLiteral("赚时长");
    }));

    ASSERT_STEP(user->tapRow(settings->tableView(), QStringLiteral("关于ZOdu")));
    auto* about = qobject_cast<AboutZLViewController*>(user->frontScreen());
    ASSERT_NE(about, nullptr);
    tap(about->verCheckButton());
    ASSERT_TRUE(waitFor([] { return DialerUser::topAlert() != nullptr; }, DialerUser::kStepMs));
    EXPECT_EQ(DialerUser::topAlert()->title(), QStringLiteral("升级提示"))
        << DialerUser::topAlert()->message().toStdString();
}
