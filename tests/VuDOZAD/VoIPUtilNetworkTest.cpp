// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/VoIPUtil.h"

#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/KXReachabilityProbe.h"
#include "support/FakeHostResolver.h"
#include "support/FakeInterfaceList.h"
#include "support/FakeReachability.h"

#include <gtest/gtest.h>

namespace {

using platform::InterfaceEntry;
using Family = platform::InterfaceEntry::Family;

// The fakes are declared before the scopes that install them, so they outlive their installation.
class VoIPUtilNetwork : public ::testing::Test {
protected:
    FakeReachability reachability;
    FakeHostResolver resolver;
    FakeInterfaceList interfaces;
    platform::ScopedShared<platform::Reachability> useReachability{reachability};
    platform::ScopedShared<platform::HostResolver> useResolver{resolver};
    platform::ScopedShared<platform::InterfaceList> useInterfaces{interfaces};
};

// The host is split from the port, checked for reachability and resolved, and ":port" is put back
// only if the port is non-empty.
TEST_F(VoIPUtilNetwork, GetIPByDomain) {
    resolver.setAddress(QStringLiteral("sip.example.test"), QStringLiteral("192.0.2.7"));
    reachability.setReachable(true);
    // An IP literal comes back unchanged and is never sent to the resolver.
    EXPECT_EQ(VoIPUtil::getIPByDomain(QStringLiteral("127.0.0.1:6061")),
              QStringLiteral("127.0.0.1:6061"));
    EXPECT_EQ(VoIPUtil::getIPByDomain(QStringLiteral("sip.example.test:6061")),
              QStringLiteral("192.0.2.7:6061"));
    EXPECT_EQ(VoIPUtil::getIPByDomain(QStringLiteral("sip.example.test")),
              QStringLiteral("192.0.2.7"));
    // An empty port is not appended.
    EXPECT_EQ(VoIPUtil::getIPByDomain(QStringLiteral("sip.example.test:")),
              QStringLiteral("192.0.2.7"));
    // An unresolvable host gives a null string.
    EXPECT_TRUE(VoIPUtil::getIPByDomain(QStringLiteral("nowhere.example.test:6061")).isNull());
    // Reachability and the resolver are asked about the host alone.
    EXPECT_EQ(reachability.askedHosts().first(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(
        resolver.askedHosts(),
        QStringList({QStringLiteral("sip.example.test"), QStringLiteral("sip.example.test"),
                     QStringLiteral("sip.example.test"), QStringLiteral("nowhere.example.test")}));

    // A host with an unpaired surrogate has no UTF-8 form.
    EXPECT_TRUE(
        VoIPUtil::getIPByDomain(QString(QChar(0xD800)) + QStringLiteral("sip:6061")).isNull());

    // Nothing is resolved or handed back for an unreachable host.
    reachability.setReachable(false);
    // Being unreachable wins even for a literal address that needs no resolving.
    EXPECT_TRUE(VoIPUtil::getIPByDomain(QStringLiteral("127.0.0.1:6061")).isNull());
    EXPECT_TRUE(VoIPUtil::getIPByDomain(QStringLiteral("sip.example.test")).isNull());
}

// canConnectTo returns exactly the reachability answer.
TEST_F(VoIPUtilNetwork, CanConnectToAsksReachability) {
    reachability.setReachable(true);
    EXPECT_TRUE(VoIPUtil::canConnectTo(QStringLiteral("sip.example.test")));
    reachability.setReachable(false);
    EXPECT_FALSE(VoIPUtil::canConnectTo(QStringLiteral("sip.example.test")));
}

// The flags as the request class reads them decide, through the same rule.
class FixedFlags : public KXReachabilityProbe {
public:
    // nullopt stands for flags that could not be read.
    std::optional<unsigned> answer;
    QStringList askedHosts;
    // Records every host asked and returns the fixed answer.
    std::optional<unsigned> flags(const QString& host) override {
        askedHosts.append(host);
        return answer;
    }
};

// Rule: no flags or 0 means unreachable. Reachable alone passes, but not together with
// ConnectionRequired. TransientConnection passes with or without ConnectionRequired.
TEST_F(VoIPUtilNetwork, GetIPByDomainFollowsTheReachabilityFlags) {
    using F = KXReachabilityProbe::Flag;
    const struct {
        std::optional<unsigned> flags;
        bool reachable;
    } cases[] = {
        {std::nullopt, false},          {0u, false},
        {F::Reachable, true},           {F::Reachable | F::ConnectionRequired, false},
        {F::TransientConnection, true}, {F::TransientConnection | F::ConnectionRequired, true},
    };
    FixedFlags probe;
    platform::ScopedShared<KXReachabilityProbe> useProbe(probe);
    reachability.setReachable(true); // never asked: the probe alone decides
    resolver.setAddress(QStringLiteral("sip.example.test"), QStringLiteral("192.0.2.7"));
    for (const auto& c : cases) {
        // nullopt is labelled -1 in failure traces.
        SCOPED_TRACE(c.flags ? int(*c.flags) : -1);
        probe.answer = c.flags;
        probe.askedHosts.clear();
        EXPECT_EQ(VoIPUtil::getIPByDomain(QStringLiteral("sip.example.test:6061")),
                  c.reachable ? QStringLiteral("192.0.2.7:6061") : QString());
        // The probe is asked once per call, with the host and no port.
        EXPECT_EQ(probe.askedHosts, QStringList{QStringLiteral("sip.example.test")});
    }
}

TEST_F(VoIPUtilNetwork, GetLocalIPsListsUpInterfacesOnceWithoutLoopback) {
    // Expected: IPv4 only, interfaces that are up, no loopback, one address per base name (the
    // eth0:1 alias is dropped), in list order.
    interfaces.setEntries(QList<InterfaceEntry>{
        {"lo", Family::IPv4, "127.0.0.1", true},
        {"lo", Family::IPv6, "::1", true},
        {"eth0", Family::IPv4, "192.0.2.10", true},
        {"eth0:1", Family::IPv4, "192.0.2.11", true}, // alias of eth0: listed once
        {"eth0", Family::IPv6, "fe80::1", true},
        {"wlan0", Family::IPv4, "198.51.100.5", false}, // down
        {"tun0", Family::IPv4, "10.8.0.2", true},
    });
    EXPECT_EQ(VoIPUtil::getLocalIPs(),
              QStringList({QStringLiteral("192.0.2.10"), QStringLiteral("10.8.0.2")}));

    // An empty list gives an empty list, not nullopt, which keeps "no interfaces" apart from
    // "unreadable".
    interfaces.setEntries(QList<InterfaceEntry>{});
    EXPECT_EQ(VoIPUtil::getLocalIPs(), QStringList());
}

TEST_F(VoIPUtilNetwork, GetLocalIPsOfAnUnreadableListIsNothing) {
    // An unreadable list gives nullopt and writes "ioctl error" to stderr.
    interfaces.setEntries(std::nullopt);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VoIPUtil::getLocalIPs(), std::nullopt);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ioctl error"), std::string::npos);
}

TEST_F(VoIPUtilNetwork, GetLocalIPResolvesTheLocalHostName) {
    // getLocalIP resolves this ".local" host name.
    const QString host = VoIPUtil::getLocalHost();
    ASSERT_TRUE(host.endsWith(QStringLiteral(".local"))) << host.toStdString();
    resolver.setAddress(host, QStringLiteral("192.0.2.20"));
    EXPECT_EQ(VoIPUtil::getLocalIP(), QStringLiteral("192.0.2.20"));
    // A null address makes resolution fail, so the result is null and stderr mentions "resolv".
    resolver.setAddress(host, QString());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(VoIPUtil::getLocalIP().isNull());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("resolv"), std::string::npos);
}

} // namespace
