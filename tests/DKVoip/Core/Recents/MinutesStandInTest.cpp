// SPDX-License-Identifier: GPL-3.0-or-later
// The remaining-minutes look-up through the real account client against the account-service
// stand-in, its own process on 127.0.0.1: alone, and as the recents tab's header shows it.
#include "DKVoip/Core/Recents/MinutesFetch.h"

#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Recents/LatestCallViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/BackgroundRunner.h"
#include "support/TempUserDefaults.h"
#include "support/account/AccountStandIn.h"
#include "support/contacts/ContactsWorld.h"
#include "support/ui/ScreenHarness.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class MinutesStandIn : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(standIn.isRunning()); }

    // Only the request lines that carry "cmd=" are counted, so other lines in the log do not
    // change the counts.
    QStringList commands() { return standIn.requestLog().filter(QStringLiteral("cmd=")); }

    TempUserDefaults settings;
    AccountStandIn standIn;
};

// The stand-in's plans: 80 free and 300 paid minutes, one free plan ending 2026-01-01 (China
// time, the test's zone) and one paid plan.
TEST_F(MinutesStandIn, PlansByStoredIdOrThroughTheUserLookUp) {
    // With the stored uid, the 80 free and 300 paid minutes sum to "380", and the name list holds
    // only the free plan's name.
    std::optional<MinutesInfo> info =
        MinutesFetch::getUserData(AccountStandIn::kUid, QString(), QString());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->minutes, "380");
    EXPECT_EQ(info->expireDate, "2026-01-01");
    EXPECT_EQ(info->dateArr, QVariantList({QVariant(QStringList({QStringLiteral("每日赠送")}))}));
    ASSERT_EQ(commands().size(), 1);
    EXPECT_TRUE(commands()[0].contains("cmd=sdkgetusablebizdetail&uid=10001&"));

    // reset() clears the request log, so the second look-up's chain is counted from zero.
    standIn.reset();
    // Without a uid the phone number goes to sdkgetuserinfo, and the uid 10001 it answers is then
    // used for sdkgetusablebizdetail.
    info = MinutesFetch::getUserData(QString(), AccountStandIn::kPhone, AccountStandIn::kPassword);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->minutes, "380");
    const QStringList chain = commands();
    ASSERT_EQ(chain.size(), 2);
    EXPECT_TRUE(chain[0].contains("cmd=sdkgetuserinfo&name=13800000000&"));
    EXPECT_TRUE(chain[1].contains("cmd=sdkgetusablebizdetail&uid=10001&"));
}

TEST_F(MinutesStandIn, RefusalsBrokenRepliesAndTimeOutAreFailedFetches) {
    settings->setValue(QStringLiteral("Account/TimeoutSeconds"), 1);
    const struct {
        const char* name;
        QJsonObject fault;
        const char* uid; // empty: through the user look-up
    } cases[] = {
        {"plans refused", {{"cmd", "sdkgetusablebizdetail"}, {"code", 304}}, AccountStandIn::kUid},
        {"user refused", {{"cmd", "sdkgetuserinfo"}, {"code", 402}}, ""},
        {"not XML", {{"reply", "notXml"}}, AccountStandIn::kUid},
        {"no minutes in the reply",
         {{"cmd", "sdkgetusablebizdetail"},
          {"plan", QJsonObject{{"omit", QJsonArray{"freethreshold"}}}}},
         AccountStandIn::kUid},
        {"silent past the time-out", {{"reply", "silent"}, {"seconds", 4}}, AccountStandIn::kUid},
    };
    // SCOPED_TRACE tags any failure with the case's name; each case installs its fault before the
    // look-up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.setFault(c.fault);
        EXPECT_FALSE(
            MinutesFetch::getUserData(c.uid, AccountStandIn::kPhone, AccountStandIn::kPassword));
    }
    // The next look-up is answered again.
    EXPECT_TRUE(MinutesFetch::getUserData(AccountStandIn::kUid, QString(), QString()));
}

// The screen's minutes header, fetching on a worker through the real client.
class MinutesHeaderStandIn : public ::testing::Test {
protected:
    // The switch is turned on so the recents screen builds its minutes header, and the stored UID
    // lets the screen skip the user look-up.
    void SetUp() override {
        ASSERT_TRUE(standIn.isRunning());
        platform::UserDefaults::shared().setValue(QStringLiteral("kIsShowUserPay"), true);
        UConfig::setUID(AccountStandIn::kUid);
    }

    // The recents tab shown; true once the look-up's outcome is shown: minutes known (fetched
    // or kept) or the no-data state.
    bool openAndWait() {
        // Each call builds a fresh recents screen and makes it the window's root, replacing any
        // screen from an earlier call; recents points at the screen, which the navigation
        // controller owns.
        auto screen = std::make_unique<LatestCallViewController>();
        recents = screen.get();
        harness.window().setRootViewController(
            std::make_unique<BaseNavigationController>(std::move(screen)));
        // Steps the harness by 10 ms until the outcome shows or 8 seconds of wall time pass, so a
        // look-up that never ends fails the test instead of hanging it.
        QDeadlineTimer deadline(kAnswerMs);
        while (!deadline.hasExpired()) {
            harness.advance(10);
            DKHeadView* header = recents->heaerdView();
            // A non-null strMinute means minutes are known, fetched or kept; isNotData means the
            // header fell back to its no-data state.
            if (header && (!recents->strMinute().isNull() || header->isNotData()))
                return true;
        }
        return false;
    }
    QString shownMinutes() const { return recents->heaerdView()->tickerLabel()->text(); }

    static constexpr int kAnswerMs = 8000;
    ScreenHarness harness;
    AccountStandIn standIn;
    // The pool is installed as the shared BackgroundRunner; runnerScope is declared after runner,
    // so it is destroyed first.
    ui::ThreadPoolRunner runner; // the look-up really leaves the main thread
    platform::ScopedShared<ui::BackgroundRunner> runnerScope{runner};
    ContactsWorld contacts;
    LatestCallViewController* recents = nullptr;
};

// A successful fetch updates the screen, the app's kept minute and expiry, and the header's label,
// and leaves the no-data state off.
TEST_F(MinutesHeaderStandIn, AnsweredPlansAreShownAndKept) {
    ASSERT_TRUE(openAndWait());
    EXPECT_EQ(recents->strMinute(), "380");
    EXPECT_EQ(harness.app().minute, "380");
    EXPECT_EQ(harness.app().expireDate, "2026-01-01");
    EXPECT_EQ(shownMinutes(), "380");
    EXPECT_FALSE(recents->heaerdView()->isNotData());
}

// With "45" kept in the app, both a refusal and a time-out leave "45" on the screen and in the app
// rather than switching to no-data.
TEST_F(MinutesHeaderStandIn, RefusalOrTimeOutShowsTheKeptMinutes) {
    harness.app().minute = QStringLiteral("45");
    harness.defaults()->setValue(QStringLiteral("Account/TimeoutSeconds"), 1);
    const QJsonObject faults[] = {{{"cmd", "sdkgetusablebizdetail"}, {"code", 304}},
                                  {{"reply", "silent"}, {"seconds", 4}}};
    for (const QJsonObject& fault : faults) {
        SCOPED_TRACE(QJsonDocument(fault).toJson().toStdString());
        standIn.setFault(fault);
        ASSERT_TRUE(openAndWait());
        EXPECT_EQ(recents->strMinute(), "45");
        EXPECT_EQ(shownMinutes(), "45");
        EXPECT_FALSE(recents->heaerdView()->isNotData());
        EXPECT_EQ(harness.app().minute, "45");
    }
    // With the kept minutes cleared, the same refusal has nothing to fall back on, so the header
    // shows no-data.
    harness.app().minute.clear();
    standIn.setFault({{"cmd", "sdkgetusablebizdetail"}, {"code", 304}});
    ASSERT_TRUE(openAndWait());
    EXPECT_TRUE(recents->heaerdView()->isNotData()); // nothing kept: "__ __"
}

} // namespace
