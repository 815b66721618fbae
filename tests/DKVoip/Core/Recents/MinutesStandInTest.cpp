// SPDX-License-Identifier: GPL-3.0-or-later
// The remaining-minutes look-up through the real account client against the account-service
// stand-in, its own process on 127.0.0.1.
#include "DKVoip/Core/Recents/MinutesFetch.h"

#include "support/TempUserDefaults.h"
#include "support/account/AccountStandIn.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class MinutesStandIn : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(standIn.isRunning()); }

    QStringList commands() { return standIn.requestLog().filter(QStringLiteral("cmd=")); }

    TempUserDefaults settings;
    AccountStandIn standIn;
};

// The stand-in's plans: 80 free and 300 paid minutes, one free plan ending 2026-01-01 (China
// time, the test's zone) and one paid plan.
TEST_F(MinutesStandIn, PlansByStoredIdOrThroughTheUserLookUp) {
    std::optional<MinutesInfo> info =
        MinutesFetch::getUserData(AccountStandIn::kUid, QString(), QString());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->minutes, "380");
    EXPECT_EQ(info->expireDate, "2026-01-01");
    EXPECT_EQ(info->dateArr, QVariantList({QVariant(QStringList({QStringLiteral("每日赠送")}))}));
    ASSERT_EQ(commands().size(), 1);
    EXPECT_TRUE(commands()[0].contains("cmd=sdkgetusablebizdetail&uid=10001&"));

    standIn.reset();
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.setFault(c.fault);
        EXPECT_FALSE(
            MinutesFetch::getUserData(c.uid, AccountStandIn::kPhone, AccountStandIn::kPassword));
    }
    // The next look-up is answered again.
    EXPECT_TRUE(MinutesFetch::getUserData(AccountStandIn::kUid, QString(), QString()));
}

} // namespace
