// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Libs/NetworkConfig/URLConfig.h"

#include "Platform/Foundation/Deployment.h"

namespace {

const QString kConfigPath =
    QStringLiteral("/ibank/smartphone/demo/Sumvane/config/iphone_config.xml");

// Reads the deployment setting named "URLConfig." plus the name, so host("prdHost") reads
// "URLConfig.prdHost"; the value carries no scheme, which callers prepend.
QString host(const char* name) {
    return platform::Deployment::shared().string(QStringLiteral("URLConfig.") +
                                                 QLatin1String(name));
}

// The mock server is reached over plain http on port 8888, unlike the https hosts.
QString mockAddress() {
    return QStringLiteral("http://%1:8888").arg(host("mockHost"));
}

// One URL type: an address per environment and the request options.
QVariantMap entry(const QString& testAndLive, const QString& mock) {
    // The int, stg and prd environments share one address; only dangban can differ.
    return {{QStringLiteral("int"), testAndLive},
            {QStringLiteral("stg"), testAndLive},
            {QStringLiteral("prd"), testAndLive},
            {QStringLiteral("dangban"), mock},
            {QStringLiteral("dataType"), 0},
            {QStringLiteral("noParser"), false},
            {QStringLiteral("cache"), QStringLiteral("YES")}};
}

// Forwards to URLConfig's static functions, so each query builds fresh values and the table keeps
// no state.
class URLConfigTable : public EnvironmentTable {
public:
    int environmentIndex() const override { return URLConfig::environmentIndex(); }
    QVariantMap environmentInfo() const override { return URLConfig::environmentInfo(); }
    QVariantMap configURL() const override { return URLConfig::configURL(); }
};

} // namespace

int URLConfig::environmentIndex() {
    // Index 2 selects the third entry of both lists in environmentInfo: "prd" and the prdHost
    // server.
    return 2;
}

QVariantMap URLConfig::environmentInfo() {
    // Servers and environments pair by position, so both lists must keep the same order and
    // length.
    const QVariantList servers = {QStringLiteral("https://") + host("intHost"),
                                  QStringLiteral("https://") + host("stgHost"),
                                  QStringLiteral("https://") + host("prdHost"), mockAddress()};
    const QVariantList environments = {QStringLiteral("int"), QStringLiteral("stg"),
                                       QStringLiteral("prd"), QStringLiteral("dangban")};
    return {{QStringLiteral("servers"), servers}, {QStringLiteral("environments"), environments}};
}

QVariantMap URLConfig::configURL() {
    const QString config = QStringLiteral("https://") + host("configHost") + kConfigPath;
    // app_config uses the config host in all four environments; dangban_config swaps in the mock
    // server's test file for dangban only.
    return {{QStringLiteral("app_config"), entry(config, config)},
            {QStringLiteral("dangban_config"),
             entry(config, mockAddress() + QStringLiteral("/dangban/testxml.xml"))}};
}

std::shared_ptr<const EnvironmentTable> URLConfig::table() {
    return std::make_shared<URLConfigTable>();
}
