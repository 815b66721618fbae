// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/MinutesFetch.h"
#include "Platform/Foundation/Shared.h"
#include "support/account/FakeAccountService.h"

#include <gtest/gtest.h>

namespace {

// Only the name and expiry are set on each plan; fromPackage reads the free plans' names and the
// first plan's expiry from these.
PackageInfo plan(const QString& name, const QString& expiry) {
    PackageInfo p;
    p.setStrName(name);
    p.setStrExpireDate(expiry);
    return p;
}

// The plan lists default to empty, so a bare package(code, free, paid) gives an answer with
// minutes but no plans, which is the case where the expiry comes out empty.
PackageInfoResult package(int code, const QString& free, const QString& paid,
                          const QList<PackageInfo>& freePlans = {},
                          const QList<PackageInfo>& paidPlans = {}) {
    PackageInfoResult r;
    r.setResultCode(code);
    r.setStrFreeMinute(free);
    r.setStrPayMinute(paid);
    r.setFreeArray(freePlans);
    r.setPayArray(paidPlans);
    return r;
}

UserInfoResult user(int code, const QString& uid) {
    UserInfoResult u;
    u.setResultCode(code);
    u.setStrUID(uid);
    return u;
}

// The fake is installed as the shared AccountService for each test's lifetime; scope is declared
// after service, so it is destroyed first and the fake is never left installed after it is gone.
class MinutesFetchTest : public ::testing::Test {
protected:
    FakeAccountService service;
    platform::ScopedShared<AccountService> scope{service};

    // Each recorded call becomes one string, "command(arg,arg)", so a whole call sequence compares
    // as a list; for example getUserInfo with "138" and "pw" gives "getUserInfo(138,pw)".
    QStringList commands() const {
        QStringList out;
        for (const auto& c : service.calls())
            out << c.command + "(" + c.arguments.join(',') + ")";
        return out;
    }
};

// With a stored uid only the package is asked for, and 20 free plus 10 paid minutes give "30";
// with an empty uid the phone and password go to the user look-up first, and its uid "u9" is then
// used for the package.
TEST_F(MinutesFetchTest, ByStoredIdOrThroughTheUserLookUp) {
    service.script("getPackageInfo", package(1, "20", "10", {plan("A", "2014-05-31")}));
    std::optional<MinutesInfo> info = MinutesFetch::getUserData("u7", "138", "pw");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->minutes, "30");
    EXPECT_EQ(commands(), QStringList({"getPackageInfo(u7)"}));

    service.script("getUserInfo", user(1, "u9"));
    info = MinutesFetch::getUserData("", "138", "pw");
    ASSERT_TRUE(info);
    // Calls accumulate across both fetches: the first left one entry, so mid(1) starts at the
    // second fetch's user look-up and last() is its package request.
    EXPECT_EQ(commands().mid(1).first(), "getUserInfo(138,pw)");
    EXPECT_EQ(commands().last(), "getPackageInfo(u9)");
}

// A user answer with code 0 stops the chain before any package request; a missing scripted answer
// and a package code of 2 also give no result.
TEST_F(MinutesFetchTest, AnyOtherAnswerIsAFailedFetch) {
    service.script("getUserInfo", user(0, "u9"));
    EXPECT_FALSE(MinutesFetch::getUserData("", "138", "pw"));
    EXPECT_EQ(service.callCount("getPackageInfo"), 0);

    EXPECT_FALSE(MinutesFetch::getUserData("u7", "", "")); // no answer scripted: transport
    service.script("getPackageInfo", package(2, "20", "10"));
    EXPECT_FALSE(MinutesFetch::getUserData("u7", "", ""));
}

TEST(MinutesInfoTest, SumPlanNamesAndExpiry) {
    MinutesInfo info = MinutesFetch::fromPackage(
        package(1, "20", " 5min", {plan("A", "2014-05-31"), plan("B", "2014-06-30")},
                {plan("P", "2015-01-01")}));
    // The paid text " 5min" still counts as 5, so 20 + 5 = 25; the expiry is the first free
    // plan's, and the name list holds only the free plans A and B, not the paid plan P.
    EXPECT_EQ(info.minutes, "25");
    EXPECT_EQ(info.expireDate, "2014-05-31");
    EXPECT_EQ(info.dateArr, QVariantList({QVariant(QStringList({"A", "B"}))}));

    // An empty free text and a paid text of "x" both count as 0; with no free plans the expiry is
    // taken from the paid plan.
    info = MinutesFetch::fromPackage(package(1, "", "x", {}, {plan("P", "2015-01-01")}));
    EXPECT_EQ(info.minutes, "0");
    EXPECT_EQ(info.expireDate, "2015-01-01");
    EXPECT_EQ(info.dateArr, QVariantList({QVariant(QStringList())}));

    info = MinutesFetch::fromPackage(package(1, "99999999999", "-3"));
    // 99999999999 does not fit an int, so the free part becomes 2147483647, and adding the paid -3
    // gives 2147483644.
    EXPECT_EQ(info.minutes, "2147483644"); // the free part saturates
    EXPECT_EQ(info.expireDate, "");
    // With no plans at all the expiry is an empty string that is not null.
    EXPECT_FALSE(info.expireDate.isNull());
}

} // namespace
