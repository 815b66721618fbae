// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetTestEnvironment.h"

#include "Platform/Foundation/PropertyList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Reads the bundled resource directly, without a test environment, so the shipped file is checked
// as it is. It must parse to a non-empty map, allow at least one parallel request and have a
// positive timeout. Debug must be false so the step log stays off, and the environment must be
// "prd".
TEST(ShippedUrls, IsAWorkingSettingsFileWithTheStepLogOff) {
    const QVariantMap urls = platform::PropertyList::readFile(":/bundle/Urls.plist").toMap();
    ASSERT_FALSE(urls.isEmpty());
    EXPECT_GE(urls.value("parallelCount").toInt(), 1);
    EXPECT_GT(urls.value("requestTimeout").toInt(), 0);
    EXPECT_EQ(urls.value("Debug"), QVariant(false));
    EXPECT_EQ(urls.value("DK_ENVIRONMENT"), QVariant("prd"));
}

// The second map carries deployment settings. "Urls.serverAddress" replaces the compiled
// serverAddress as a whole map, while appAddress, which has no deployment value, is kept.
// parallelCount comes out as 2 although neither map sets it.
TEST(UrlsSettings, DeploymentAddressesAreLaidOver) {
    const QVariantMap servers{{"prd", "https://127.0.0.1:1"}};
    NetTestEnvironment env({{"serverAddress", QVariantMap{{"prd", "https://compiled.invalid"}}},
                            {"appAddress", QVariantMap{{"prd", "x"}}}},
                           {{"Urls.serverAddress", servers}});
    const QVariantMap urls = NetController::urlsSettings();
    EXPECT_EQ(urls.value("serverAddress"), QVariant(servers));
    EXPECT_EQ(urls.value("appAddress"), QVariant(QVariantMap{{"prd", "x"}}));
    EXPECT_EQ(urls.value("parallelCount"), QVariant(2));
}

// The queue's settings are read when the environment creates it. The queue starts with tag 0, no
// running request and no connections. The shared controller is this same instance.
TEST(QueueCreation, TakesItsSettingsOnce) {
    NetTestEnvironment env({{"dataType", 1}, {"parallelCount", 3}, {"Debug", false}});
    EXPECT_EQ(env.net().dataType(), 1);
    EXPECT_EQ(env.net().parallelCount(), 3);
    EXPECT_FALSE(env.net().isLog());
    EXPECT_TRUE(env.net().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(env.net().connectTag(), 0);
    EXPECT_EQ(env.net().runningRequest(), 0);
    EXPECT_TRUE(env.net().connectionArray().empty());
    EXPECT_EQ(&NetController::shareNetController(), &env.net());
}

// Each case writes raw Urls bytes and builds the queue inside a fresh LogCapture. There must be
// exactly one "no request will start" warning naming the cause. parallelCount 0 gives "below 1",
// and bytes that are not a property list give "missing or unreadable".
TEST(QueueCreation, WarnsOnceWhenNoRequestCanStart) {
    struct Case {
        QByteArray urls;
        const char* problem;
    };
    for (const Case& c : {Case{"<plist><dict><key>parallelCount</key><integer>0</integer>"
                               "</dict></plist>",
                               "below 1"},
                          Case{"not a property list", "missing or unreadable"}}) {
        NetTestEnvironment env;
        env.writeRawUrls(c.urls);
        LogCapture log;
        env.makeQueue();
        const QStringList warnings = log.lines().filter("no request will start");
        ASSERT_EQ(warnings.size(), 1) << log.lines().join("\n").toStdString();
        EXPECT_TRUE(warnings.first().contains(c.problem));
    }
}

// netLog output reaches the log only when the environment's Debug setting is true.
TEST(StepLog, WritesOnlyWithDebugOn) {
    for (bool debug : {true, false}) {
        NetTestEnvironment env({{"Debug", debug}});
        LogCapture log;
        env.net().netLog("step line");
        EXPECT_EQ(log.contains("step line"), debug);
    }
}

// Two shows and one hide are sent. With the setting on, the recorded changes are only true then
// false, so a repeated show adds no change. With it off, nothing changes. The indicator ends
// hidden in both cases.
TEST(Indicator, FollowsTheSettingOnly) {
    for (bool visible : {true, false}) {
        NetTestEnvironment env({{"networkActivityIndicatorVisible", visible}});
        env.net().showNetworkActivityIndicatorVisible(true);
        env.net().showNetworkActivityIndicatorVisible(true);
        env.net().showNetworkActivityIndicatorVisible(false);
        EXPECT_FALSE(env.indicator().isVisible());
        EXPECT_EQ(env.indicatorChanges(), visible ? QList<bool>({true, false}) : QList<bool>());
    }
}

TEST(UrlByType, ReadsTheActiveEnvironment) {
    NetTestEnvironment env(
        {{"DK_ENVIRONMENT", "stg"},
         {"serverAddress", QVariantMap{{"stg", "http://127.0.0.1:5"}, {"prd", "http://x"}}},
         {"serverInterface", QVariantMap{{"reward", QVariantMap{{"urlString", "api/reward"}}}}},
         {"customInterface", QVariantMap{{"page", QVariantMap{{"stg", "http://127.0.0.1:6/p"}}}}}});
    EXPECT_EQ(env.net().getUrlStringWithUrlType("reward", false), "http://127.0.0.1:5/api/reward");
    EXPECT_EQ(env.net().getUrlStringWithUrlType("page", true), "http://127.0.0.1:6/p");
    EXPECT_EQ(env.net().getUrlStringWithUrlType("none", true), "");
}

} // namespace
