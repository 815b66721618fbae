// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Libs/NetworkConfig/URLConfig.h"
#include "DKNetLibrary/Network/NetState.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKNetLibrary/Network/RecordingDelegate.h"
#include "support/LogCapture.h"
#include "support/StubHttpServer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kConfigPath = "/ibank/smartphone/demo/Sumvane/config/iphone_config.xml";

// Deployment settings handed to NetTestEnvironment. Only configHost varies between tests, so the
// config document can point at a named host, the local stub server, or a closed port.
QVariantMap hosts(const QString& configHost) {
    return {{"URLConfig.intHost", "int.test.invalid"},
            {"URLConfig.stgHost", "stg.test.invalid"},
            {"URLConfig.prdHost", "prd.test.invalid"},
            {"URLConfig.mockHost", "192.0.2.7"},
            {"URLConfig.configHost", configHost}};
}

// With the table installed, the active environment is "prd". environmentInfo lists four
// environments in a fixed order with their servers. The three named hosts get https with no port;
// the mock host gets http on port 8888. In configURL, every app_config entry and the int/stg/prd
// entries of dangban_config give the same config document. Only dangban_config's "dangban" entry
// points at the mock host.
TEST(URLConfig, ProductionIsActiveAndBothTypesShareItsAddress) {
    NetTestEnvironment env({}, hosts("config.test.invalid:8443"));
    // The environment table is installed before any lookup. The third test shows that requests
    // fail when it is missing.
    env.net().setEnvironmentTable(URLConfig::table());
    EXPECT_EQ(env.net().environmentName(), "prd");

    const QVariantMap info = URLConfig::environmentInfo();
    EXPECT_EQ(info.value("environments").toStringList(),
              QStringList({"int", "stg", "prd", "dangban"}));
    EXPECT_EQ(info.value("servers").toStringList(),
              QStringList({"https://int.test.invalid", "https://stg.test.invalid",
                           "https://prd.test.invalid", "http://192.0.2.7:8888"}));

    const QVariantMap config = URLConfig::configURL();
    const QVariantMap app = config.value("app_config").toMap();
    const QVariantMap mock = config.value("dangban_config").toMap();
    const QString document = "https://config.test.invalid:8443" + kConfigPath;
    for (const char* environment : {"int", "stg", "prd"}) {
        EXPECT_EQ(app.value(environment).toString(), document);
        EXPECT_EQ(mock.value(environment).toString(), document);
    }
    EXPECT_EQ(app.value("dangban").toString(), document);
    EXPECT_EQ(mock.value("dangban").toString(), "http://192.0.2.7:8888/dangban/testxml.xml");
    // Both URL types carry the same request options: dataType 0, noParser false, and cache "YES".
    for (const QVariantMap& entry : {app, mock}) {
        EXPECT_EQ(entry.value("dataType"), QVariant(0));
        EXPECT_EQ(entry.value("noParser"), QVariant(false));
        EXPECT_EQ(entry.value("cache"), QVariant("YES"));
    }
}

// The first send reaches the TLS stub and parses the XML reply into a nested map. The second send
// is answered from the cache without a network request, so the server counts one hit.
TEST(URLConfig, ConfigDocumentIsFetchedOnceThenAnsweredFromTheCache) {
    StubHttpServer server(StubHttpServer::Mode::Tls);
    ASSERT_TRUE(server.start());
    // The config URL is https and the stub serves TLS, so the test CA must be trusted for the
    // fetch to succeed.
    ASSERT_TRUE(StubHttpServer::trustTestCa());
    server.setReply("GET", kConfigPath,
                    StubReply::with(200,
                                    "<Application><IOS_latestVersion>1.2</IOS_latestVersion>"
                                    "</Application>",
                                    "text/xml"));
    NetTestEnvironment env({}, hosts(QStringLiteral("127.0.0.1:%1").arg(server.port())));
    env.net().setEnvironmentTable(URLConfig::table());
    RecordingDelegate delegate;

    env.net().sendRequestWithIDCustomURLType(21, "app_config", {}, {},
                                             CallBackDelegate::weak(&delegate), false, {});
    ASSERT_TRUE(delegate.waitForResults(1));
    // The reply <Application><IOS_latestVersion>1.2</IOS_latestVersion></Application> turns into
    // the map Application -> {IOS_latestVersion: "1.2"}. Element text becomes a string value.
    const QVariantMap expected{{"Application", QVariantMap{{"IOS_latestVersion", "1.2"}}}};
    EXPECT_EQ(delegate.states(), QList<int>{NetStateSuccess});
    EXPECT_EQ(delegate.results.first().data, QVariant(expected));

    env.net().sendRequestWithIDCustomURLType(21, "app_config", {}, {},
                                             CallBackDelegate::weak(&delegate), false, {});
    // No waiting here: the cached answer is already recorded by the time the send returns.
    ASSERT_EQ(delegate.results.size(), 2); // answered inside the send
    EXPECT_EQ(delegate.results.last().data, QVariant(expected));
    EXPECT_EQ(server.hits(kConfigPath), 1);
}

// Two ways to fail: a table with no hosts, or hosts with no table. Each case sends twice, and both
// sends end in NetStateFailed.
TEST(URLConfig, WithoutTableOrHostTheRequestFails) {
    struct Case {
        bool installTable;
        QVariantMap deployment;
    };
    // The first case has a host but no table. The second installs the table but passes an empty
    // deployment, so there is no configHost.
    for (const Case& c : {Case{false, hosts("127.0.0.1:9")}, Case{true, {}}}) {
        NetTestEnvironment env({}, c.deployment);
        if (c.installTable)
            env.net().setEnvironmentTable(URLConfig::table());
        LogCapture log;
        RecordingDelegate delegate;
        for (int i = 0; i < 2; ++i)
            env.net().sendRequestWithIDCustomURLType(21, "app_config", {}, {},
                                                     CallBackDelegate::weak(&delegate), false, {});
        ASSERT_TRUE(delegate.waitForResults(2));
        EXPECT_EQ(delegate.states(), QList<int>({NetStateFailed, NetStateFailed}));
        if (!c.installTable) {
            // The missing-table warning is logged once, even though two sends failed.
            EXPECT_EQ(log.lines().filter("no environment table").size(), 1);
        }
    }
}

} // namespace
