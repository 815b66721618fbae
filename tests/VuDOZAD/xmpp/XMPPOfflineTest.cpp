// SPDX-License-Identifier: GPL-3.0-or-later
// What the session does without a network: JID preparation, SASL-free log lines, settings,
// roster values and the shared instance.
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/XMPPConfig.h"
#include "VuDOZAD/XMPPCore.h"
#include "VuDOZAD/XMPPJID.h"
#include "VuDOZAD/XMPPLog.h"
#include "VuDOZAD/XMPPRosterUser.h"
#include "support/LogCapture.h"
#include "support/TempUserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <strophe.h>

namespace {

const QString kResource = QStringLiteral("IOS-Pelmora");

// A deployment file in `dir` holding the plist dictionary entries `entries`; its path.
QString writeDeployment(const QTemporaryDir& dir, const char* entries) {
    // On an open failure the empty path is returned, and callers pass it on to the deployment
    // without checking it.
    const QString path = dir.filePath(QStringLiteral("deployment.plist"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // `entries` goes inside the dict as it is, so the caller must give well-formed key and value
    // pairs.
    file.write(
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>") +
        entries + "</dict></plist>");
    return path;
}

} // namespace

// The domain is case-folded ("IM.Test" gives "im.test") and full-width digits become ASCII ones. A
// number holding '@', '/' or a space is refused, and so are an empty number and a 1024-digit one.
// An empty domain and a null domain are both refused as "domain".
TEST(XMPPJIDTest, PreparesEachPartOrNamesTheOneRefused) {
    struct Case {
        QString number;
        QString domain;
        QString jid;     // null when refused
        QString failing; // the part named when refused
    };
    const QString longNumber(1024, QLatin1Char('1'));
    const Case cases[] = {
        {"13800000000", "IM.Test", "13800000000@im.test/IOS-Pelmora", {}},
        {QString::fromUtf8("１３８００００００００"),
         "im.test",
         "13800000000@im.test/IOS-Pelmora",
         {}},
        {"138@00", "im.test", {}, "number"},
        {"138/00", "im.test", {}, "number"},
        {"138 00", "im.test", {}, "number"},
        {"", "im.test", {}, "number"},
        {longNumber, "im.test", {}, "number"},
        {"13800000000", "", {}, "domain"},
        {"13800000000", QString(), {}, "domain"},
    };
    // `failing` is declared inside the loop, so each case starts with it unset, and a case that
    // succeeds expects it to stay that way.
    for (const Case& c : cases) {
        QString failing;
        const QString jid = XMPPJID::make(c.number, c.domain, kResource, &failing);
        EXPECT_EQ(jid, c.jid) << qPrintable(c.number) << " @ " << qPrintable(c.domain);
        // QString's == treats null and empty as equal, so this separate check is what requires a
        // refusal to return a null string rather than an empty one.
        EXPECT_EQ(jid.isNull(), c.jid.isNull());
        EXPECT_EQ(failing, c.failing) << qPrintable(c.number);
    }
}

// The payload of auth, challenge, response and success becomes "…". This happens for each element
// when a line holds several, and up to the end of the line when the element is unterminated. A
// self-closing auth, other stanzas, and elements whose names only start with "auth" pass
// unchanged.
TEST(XMPPLogTest, SaslPayloadsNeverReachALine) {
    struct Case {
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        {"SENT: <auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" "
         "mechanism=\"PLAIN\">AHVzZXIAcHc=</auth>",
         "SENT: <auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">…</auth>"},
        {"RECV: <challenge xmlns='x'>cj1hYmM=</challenge>",
         "RECV: <challenge xmlns='x'>…</challenge>"},
        {"SENT: <response xmlns='x'>Yz1iaXdz</response><response>b</response>",
         "SENT: <response xmlns='x'>…</response><response>…</response>"},
        {"RECV: <success xmlns='x'>dj1abc", "RECV: <success xmlns='x'>…"},
        {"SENT: <auth mechanism='ANONYMOUS'/>", "SENT: <auth mechanism='ANONYMOUS'/>"},
        {"SENT: <presence type='available'/>", "SENT: <presence type='available'/>"},
        {"RECV: <authority>kept</authority>", "RECV: <authority>kept</authority>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMPPLog::withoutSaslPayloads(QString::fromUtf8(c.line)),
                  QString::fromUtf8(c.logged));
}

// A port of 70000 is out of range and falls back to the default. The user-defaults values have the
// wrong type, or are zero or negative, and also fall back. The TLS policy falls back to Required.
// The domain still comes from the deployment, and with no xmpp.host the connect host is the
// domain.
TEST(XMPPConfigTest, BadSettingsFallBackToDefaultsWithAWarning) {
    QTemporaryDir dir;
    const platform::Deployment deployment(
        writeDeployment(dir, "<key>xmpp.domain</key><string>im.test</string>"
                             "<key>xmpp.port</key><integer>70000</integer>"));
    TempUserDefaults defaults;
    XMPPConfig::registerDefaults(defaults.defaults());

    struct Case {
        const char* key;
        QVariant value;
    };
    for (const Case& c :
         {Case{"XMPP/TLSPolicy", QStringLiteral("sometimes")}, Case{"XMPP/PingInterval", 0.0},
          Case{"XMPP/PingTimeout", -1.0}, Case{"XMPP/ReconnectDelay", QStringLiteral("soon")},
          Case{"XMPP/ReconnectInterval", -20.0}})
        defaults->setValue(QString::fromLatin1(c.key), c.value);
    // The capture starts before fromSettings, so the warnings written while the settings are read
    // are collected.
    LogCapture log;
    const XMPPConfig config = XMPPConfig::fromSettings(deployment, defaults.defaults());
    // A default-constructed config holds the values expected after each fallback.
    const XMPPConfig standard;
    EXPECT_EQ(config.domain, QStringLiteral("im.test"));
    EXPECT_EQ(config.connectHost(), QStringLiteral("im.test"));
    EXPECT_EQ(config.port, standard.port);
    EXPECT_EQ(config.tlsPolicy, XMPPConfig::TLSPolicy::Required);
    EXPECT_EQ(config.pingInterval, standard.pingInterval);
    EXPECT_EQ(config.pingTimeout, standard.pingTimeout);
    EXPECT_EQ(config.reconnectDelay, standard.reconnectDelay);
    EXPECT_EQ(config.reconnectInterval, standard.reconnectInterval);
    // Each rejected setting must be named in at least one captured line. These are the deployment
    // key and the five user-defaults keys.
    for (const char* named : {"xmpp.port", "XMPP/TLSPolicy", "XMPP/PingInterval",
                              "XMPP/PingTimeout", "XMPP/ReconnectDelay", "XMPP/ReconnectInterval"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(named))) << named;
}

// fromItem reads the jid, phone and subscription attributes. user() is the jid's local part, and
// xmppURI() is the jid without its "/phone" resource.
TEST(XMPPRosterUserTest, ReadsTheItemAttributes) {
    xmpp_ctx_t* context = xmpp_ctx_new(nullptr, nullptr);
    xmpp_stanza_t* item = xmpp_stanza_new_from_string(
        context, "<item jid='13800000000@im.test/phone' phone='13800000000' subscription='both'/>");
    ASSERT_NE(item, nullptr);
    const XMPPRosterUser user = XMPPRosterUser::fromItem(item);
    // The stanza and context are freed before the checks, so the user must keep its own copies of
    // the values it read.
    xmpp_stanza_release(item);
    xmpp_ctx_free(context);
    EXPECT_EQ(user.pNumber(), QStringLiteral("13800000000"));
    EXPECT_EQ(user.user(), QStringLiteral("13800000000"));
    EXPECT_EQ(user.xmppURI(), QStringLiteral("13800000000@im.test"));
    EXPECT_EQ(user.subStatus(), QStringLiteral("both"));
    EXPECT_TRUE(user.isBothStatus());

    // A jid with no '@' has no user part: user() is null and xmppURI() is the domain alone. "to"
    // is not "both", and the phone given as {} stays null.
    const XMPPRosterUser domainOnly(QStringLiteral("im.test"), {}, QStringLiteral("to"));
    EXPECT_TRUE(domainOnly.user().isNull());
    EXPECT_EQ(domainOnly.xmppURI(), QStringLiteral("im.test"));
    EXPECT_FALSE(domainOnly.isBothStatus());
    EXPECT_TRUE(domainOnly.pNumber().isNull());
}

TEST(XMPPSharedInstanceTest, MadeOnceFromTheDeploymentAndReplaceableByATestInstance) {
    QTemporaryDir dir;
    // The variable is set before the first sharedInstance() call, because the instance is made
    // from the deployment only once.
    qputenv("DKVOIP_DEPLOYMENT", QFile::encodeName(writeDeployment(
                                     dir, "<key>xmpp.domain</key><string>im.test</string>"
                                          "<key>xmpp.host</key><string>127.0.0.1</string>")));

    XMPPCore& shared = XMPPCore::sharedInstance();
    EXPECT_EQ(&XMPPCore::sharedInstance(), &shared);
    EXPECT_FALSE(shared.isOnline());
    // startSync succeeds even though the session is not online.
    EXPECT_TRUE(shared.startSync());
    {
        XMPPCore replacement(XMPPConfig{});
        // While the scope lives, sharedInstance() returns the replacement. Leaving the scope gives
        // back the original, as the check after the block shows.
        const platform::ScopedShared<XMPPCore> scope(replacement);
        EXPECT_EQ(&XMPPCore::sharedInstance(), &replacement);
    }
    EXPECT_EQ(&XMPPCore::sharedInstance(), &shared);
    // The shared session lives on to the process's exit, which joins its thread.
}
