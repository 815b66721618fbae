// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's login side on the real stack against SIPp registrars through the scrambling
// relay: what the delegate hears (and on which thread), failover between the two servers,
// local failures, the stored server choice, the client description and the logs.
#include "VuDOZAD/PresenceSession.h"
#include "VuDOZAD/VoIPCore.h"
#include "VuDOZAD/VoIPDelegate.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/PropertyList.h"

#include "support/ErrorRecorder.h"
#include "support/FakeAudioSession.h"
#include "support/FakeDeviceIdProvider.h"
#include "support/FakeDeviceInfo.h"
#include "support/FakeInterfaceList.h"
#include "support/FakeReachability.h"
#include "support/FakeVoIPEngine.h"
#include "support/KamailioRegistrar.h"
#include "support/LogCapture.h"
#include "support/NetworkPorts.h"
#include "support/RunOnThread.h"
#include "support/SharedLog.h"
#include "support/SipRegistrars.h"
#include "support/TempUserDefaults.h"
#include "support/WaitUntil.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

using Peer = SipRegistrars::Peer;

namespace {

// Kept apart from the digest so that expectNoSecretLogged can search every captured log line for
// the typed password as well as for its hash.
const QString kPassword = QStringLiteral("s3cret-pw");
// Uppercase hex MD5 of the password. The registrars are handed this string as the password and the
// presence fake must see it in "login 100 <hash>", so a passing login shows that the engine sends
// this hash wherever a secret is needed, never the typed password.
const QString kDigest = QString::fromLatin1(
    QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
// Handed to FakeDeviceIdProvider below; the refresh test expects it verbatim inside the client
// description.
const QString kDeviceId = QStringLiteral("00112233445566778899aabbccddeeff00112233");

// Every delegate event as "name" or "name argument", with the thread it came on.
class RecordingDelegate : public VoIPDelegate {
public:
    // Each callback records its own thread, so tests can check that events reach the delegate from
    // an engine-side thread and not from the caller of login().
    void onLoginOK() override { add(QStringLiteral("onLoginOK")); }
    void onLoginError(int status) override { add("onLoginError " + QString::number(status)); }
    void onKicked() override { add(QStringLiteral("onKicked")); }

    // Blocks until at least `count` events have arrived or the timeout passes, and returns the
    // log's verdict. The 40 s default leaves room for the 6.4 s Timer F of a failover run on both
    // servers over a slow relay.
    bool waitFor(int count, int timeoutMs = 40000) {
        return log_.waitUntil([count](const auto& items) { return items.size() >= count; },
                              timeoutMs);
    }
    // Drops the threads and keeps the arrival order, which is what the tests compare against.
    QStringList events() const {
        QStringList out;
        for (const auto& [event, thread] : log_.items())
            out.append(event);
        return out;
    }
    // Runs parallel to events(): entry i is the thread on which event i was delivered.
    QList<QThread*> threads() const {
        QList<QThread*> out;
        for (const auto& [event, thread] : log_.items())
            out.append(thread);
        return out;
    }

private:
    void add(const QString& event) { log_.append({event, QThread::currentThread()}); }
    SharedLog<std::pair<QString, QThread*>> log_;
};

// Records each presence call as a string in the order made. It always returns true, so a presence
// refusal never changes the outcome of a login test.
class FakePresence : public PresenceSession {
public:
    // The hash argument is what proves that the engine passes the uppercase MD5 of the password to
    // presence, not the password itself.
    bool loginSync(const QString& number, const QString& hash) override {
        add("login " + number + ' ' + hash);
        return true;
    }
    void logoutSync() override { add(QStringLiteral("logout")); }
    void goAwaySync() override { add(QStringLiteral("goAway")); }
    // Atomic because the engine may hand over its delegate from another thread. NullTextsDoNothing
    // checks that setting the core's delegate reaches this field.
    void setVoipDelegate(VoIPDelegate* delegate) override { delegate_ = delegate; }
    QStringList calls() const { return calls_.items(); }
    std::atomic<VoIPDelegate*> delegate_{nullptr};

private:
    void add(const QString& call) { calls_.append(call); }
    SharedLog<QString> calls_;
};

// Everything an engine test needs: loopback servers 127.a.b.1 (primary) and .2 (backup) with
// the fixed fallback .3, settings, deployment, device facts, presence, delegate, registrars.
class EngineRig {
public:
    // The ports list sizes the loopback net; the redirect test adds 7060 so that a second
    // registrar can listen on host 3.
    explicit EngineRig(const QVariantMap& deploymentOverrides = {},
                       const QList<quint16>& ports = {6061})
        : net(ports) {
        // Pins the SIP socket to loopback, which is also the address the refresh test expects in
        // the Contact header.
        defaults->setValue("VuDOZAD/SIPBindAddress", "127.0.0.1");
        defaults->setValue("VuDOZAD/SIPTimerT1", 100); // Timer F after 6.4 s, room for a slow relay
        // Both addresses show up, in this order and joined by ';', at the end of the client
        // description.
        interfaces.add("eth0", platform::InterfaceEntry::Family::IPv4, "10.1.2.3");
        interfaces.add("wlan0", platform::InterfaceEntry::Family::IPv4, "192.168.0.7");
        writeDeployment(deploymentOverrides);
    }
    // Detaches the delegate before the core goes, so nothing the engine reports while shutting
    // down reaches the recorder; the registrars stop only after the engine is gone.
    ~EngineRig() {
        if (core)
            core->setVoipDelegate(nullptr);
        core.reset();
        registrars.stop();
    }

    // Destroys any previous engine first, so that at most one engine runs at a time and a test can
    // build a second one over the same settings. No stack is set, so the real stack is used;
    // `random` lets a test fix the port choice.
    VoIPCore& engine(std::function<quint32()> random = {}) {
        core.reset();
        VoIPCore::Dependencies dependencies;
        dependencies.defaults = &defaults.defaults();
        dependencies.deployment = deployment.get();
        dependencies.audio = &audio;
        dependencies.presence = &presence;
        dependencies.random = std::move(random);
        core = std::make_unique<VoIPCore>(std::move(dependencies));
        core->setVoipDelegate(&delegate);
        return *core;
    }
    // Runs `work` on the engine thread after every command queued so far, and waits for it.
    void onEngineThread(const std::function<void()>& work) {
        // Blocks the test thread until `work` has run behind every command already queued to the
        // engine.
        runOnThread(core->coreThread(), work);
    }
    // An empty round trip: once it returns, every command issued so far, and any delegate event it
    // raised synchronously, has been handled.
    void drain() {
        onEngineThread([] {});
    }
    // Host 1 is the primary, 2 the backup and 3 the fixed fallback. This is the "address:6061"
    // form the engine stores in KSIPServerDomain and KSIPServer.
    QString server(int host) const { return net.address(host, 6061); }
    QString setting(const char* key) { return defaults->stringForKey(key); }
    // The REGISTERs the registrars saw, each once: with T1 at 100 ms a loaded machine may see
    // retransmissions, which are byte-identical copies.
    QStringList registerRequests() const {
        // Exact-string matching is enough here, because a retransmission is byte-identical while a
        // new request differs at least in its CSeq.
        QStringList out;
        for (const QString& request : registrars.sentRequests())
            if (request.startsWith("REGISTER ") && !out.contains(request))
                out.append(request);
        return out;
    }

    SipTestNet net;
    TempUserDefaults defaults;
    FakeAudioSession audio;
    FakeReachability reachability;
    // Each ScopedShared installs its fake as the shared platform instance while the rig lives;
    // TheSharedEngineCanBeReplaced shows shared() returning the installed object.
    platform::ScopedShared<platform::Reachability> reachabilityScope{reachability};
    FakeDeviceInfo device{QStringLiteral("Linux x86_64"), QStringLiteral("6.1")};
    platform::ScopedShared<platform::DeviceInfo> deviceScope{device};
    FakeDeviceIdProvider ids{{kDeviceId}};
    platform::ScopedShared<platform::DeviceIdProvider> idScope{ids};
    FakeInterfaceList interfaces;
    platform::ScopedShared<platform::InterfaceList> interfaceScope{interfaces};
    // Built before any engine exists, so it captures every engine log line that
    // expectNoSecretLogged later scans.
    LogCapture logs;
    QTemporaryDir dir;
    std::unique_ptr<platform::Deployment> deployment;
    std::unique_ptr<platform::ScopedShared<platform::Deployment>> deploymentScope;
    FakePresence presence;
    RecordingDelegate delegate;
    // Declared after net because it is constructed from it.
    SipRegistrars registrars{net};
    std::unique_ptr<VoIPCore> core;

private:
    // Starts from a complete deployment and lets a case replace single keys; an empty host
    // replaces a server, as in the no-servers case.
    void writeDeployment(const QVariantMap& overrides) {
        const QString path = dir.filePath("deployment.plist");
        QVariantMap values{{"sip.primaryHost", net.host(1)},
                           {"sip.backupHost", net.host(2)},
                           {"sip.primaryFallbackIP", net.host(3)},
                           {"sip.backupFallbackIP", net.host(3)},
                           {"sip.scrambleKey", QString::fromLatin1(ScramblingRelay::testKey())},
                           {"media.soundDevice", "null"}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            values.insert(it.key(), it.value());
        platform::PropertyList::writeFile(path, values);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Deployment is built only after the file is written, and its scope makes it the shared
        // deployment for the engine to find.
        deployment = std::make_unique<platform::Deployment>(path);
        deploymentScope =
            std::make_unique<platform::ScopedShared<platform::Deployment>>(*deployment);
    }
};

// A SIPp peer that challenges with a digest for user 100 and expects kDigest as the password. A
// later test hands it host 3 and port 7060 so it can be the target of a redirect.
Peer challenging(int host, const QString& expires = "20", quint16 port = 6061) {
    return {host,
            port,
            "register-401-200.xml",
            {"-key", "challenge", "realm=\"vudozad\", nonce=\"n0nce\", qop=\"auth\"", "-key",
             "user", "100", "-key", "password", kDigest, "-key", "expires", expires}};
}

// The digest is matched case-insensitively, so a lowercase hex form of the same hash also fails
// the test.
void expectNoSecretLogged(const EngineRig& rig) {
    for (const QString& line : rig.logs.lines()) {
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(kDigest, Qt::CaseInsensitive)) << line.toStdString();
    }
}

} // namespace

// Each case builds a fresh rig, logs in once and expects exactly one delegate event. A remote
// refusal at the primary fails over to the backup, so chosenHost becomes 2; a local failure
// (negative code) still moves on to the backup; a 301 without Contact stops at the primary.
TEST(VoIPCoreLogin, OutcomesFailoverAndLocalFailures) {
    const struct {
        const char* name;
        QList<Peer> peers; // host numbers: 1 primary, 2 backup
        QVariantMap settings;
        QString number;
        QString event;
        // 0 means the setting is expected to be empty, as when the deployment names no SIP server.
        int chosenHost; // "KSIPServerDomain" afterwards
        QVariantMap deployment = {};
    } cases[] = {
        {"challenge, then 200", {challenging(1)}, {}, "100", "onLoginOK", 1},
        {"403 at both",
         {SipRegistrars::finalCode(1, 6061, "403 Forbidden"),
          SipRegistrars::finalCode(2, 6061, "403 Forbidden")},
         {},
         "100",
         "onLoginError 403",
         2},
        {"302 at both",
         {SipRegistrars::finalCode(1, 6061, "302 Moved Temporarily", "Contact: <sip:x@127.0.0.1>"),
          SipRegistrars::finalCode(2, 6061, "302 Moved Temporarily", "Contact: <sip:x@127.0.0.1>")},
         {},
         "100",
         "onLoginError 302",
         2},
        {"rejected digest at both",
         {{1, 6061, "uas-digest-reject.xml", {"-key", "challenge", "realm=\"v\", nonce=\"same\""}},
          {2, 6061, "uas-digest-reject.xml", {"-key", "challenge", "realm=\"v\", nonce=\"same\""}}},
         {},
         "100",
         "onLoginError 401",
         2},
        {"301 without Contact: no redirect, no failover",
         {SipRegistrars::finalCode(1, 6061, "301 Moved Permanently")},
         {},
         "100",
         "onLoginError 301",
         1},
        {"503, then the backup grants",
         {SipRegistrars::finalCode(1, 6061, "503 Service Unavailable"),
          SipRegistrars::finalCode(2, 6061, "200 OK", "Expires: 20")},
         {},
         "100",
         "onLoginOK",
         2},
        {"nobody answers", {}, {}, "100", "onLoginError 408", 2},
        {"SIP port base 65535", {}, {{"KSIPPort", 65535}}, "100", "onLoginError -1", 2},
        {"SIP port base -1", {}, {{"KSIPPort", -1}}, "100", "onLoginError -1", 2},
        {"RTP port base 65533", {}, {{"KRTPPort", 65533}}, "100", "onLoginError -1", 2},
        {"interval 0", {}, {{"KRegInterval", 0}}, "100", "onLoginError -3", 2},
        {"interval 3601", {}, {{"KRegInterval", 3601}}, "100", "onLoginError -3", 2},
        {"number too long", {}, {}, QString(260, u'7'), "onLoginError -2", 2},
        {"bad scrambling key", {}, {}, "100", "onLoginError -1", 2, {{"sip.scrambleKey", "short"}}},
        {"no SIP servers in the deployment",
         {},
         {},
         "100",
         "onLoginError -1",
         0,
         {{"sip.primaryHost", ""}, {"sip.backupHost", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig(c.deployment);
        ASSERT_TRUE(rig.net.isValid());
        // Settings are written before the engine is built, so the engine reads the broken values
        // on its first login.
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it)
            rig.defaults->setValue(it.key(), it.value());
        // With no peers nobody answers: the remote case ends in 408 after Timer F (64 × 100 ms =
        // 6.4 s), and the local cases fail before anything is sent.
        if (!c.peers.isEmpty()) {
            ASSERT_TRUE(rig.registrars.start(c.peers));
        }
        VoIPCore& core = rig.engine();
        core.login(c.number, kPassword);
        // Only the first event is awaited; the drain that follows lets any second, unwanted event
        // show up before the list is compared.
        ASSERT_TRUE(rig.delegate.waitFor(1));
        // SIPp's exit code per peer; 0 means each registrar saw its whole scenario, including the
        // second REGISTER after a failover.
        for (const int code : rig.registrars.wait())
            EXPECT_EQ(code, 0);
        rig.drain();
        EXPECT_EQ(rig.delegate.events(), QStringList{c.event});
        // Events must not arrive on the thread that called login().
        EXPECT_NE(rig.delegate.threads().first(), QThread::currentThread());
        EXPECT_EQ(rig.setting("KSIPServerDomain"), c.chosenHost ? rig.server(c.chosenHost) : "");
        // After a final outcome exactly one of online and offline holds;
        // RegisteringIsNeitherOnlineNorOffline covers the moment before it.
        EXPECT_EQ(core.isOnline(), c.event == "onLoginOK");
        EXPECT_EQ(core.isOffline(), c.event != "onLoginOK");
        expectNoSecretLogged(rig);
    }
}

// The registrar grants only 6 s, so the engine re-registers during the test: two onLoginOK and
// four distinct REGISTERs (each registration challenged once, then answered).
TEST(VoIPCoreLogin, RefreshReportsLoginAgainWithTheClientDescription) {
    EngineRig rig;
    ASSERT_TRUE(rig.net.isValid());
    ASSERT_TRUE(rig.registrars.start(
        {{1,
          6061,
          "register-refresh.xml",
          {"-key", "challenge", "realm=\"vudozad\", nonce=\"77\"", "-key", "user", "100", "-key",
           "password", kDigest, "-key", "expires", "6"}}}));
    // A fixed random value makes the SIP and RTP ports predictable, as worked out below.
    VoIPCore& core = rig.engine([] { return 12345u; });
    core.login("100", kPassword);
    ASSERT_TRUE(rig.delegate.waitFor(2));
    EXPECT_EQ(rig.delegate.events(), (QStringList{"onLoginOK", "onLoginOK"}));
    EXPECT_EQ(rig.registrars.wait(), QList<int>{0});
    const QStringList requests = rig.registerRequests();
    ASSERT_EQ(requests.size(), 4);
    // Every REGISTER must carry the number, app name, device model and version, device id and the
    // two interface addresses in this custom header, and none may carry a standard User-Agent.
    const QString description =
        "QUser-Agent: 100*VuDOZAD For iOS V1.0.1.702@Linux x86_64 iOS 6.1*" + kDeviceId +
        "*3*2*10.1.2.3;192.168.0.7\r\n";
    for (const QString& request : requests) {
        EXPECT_TRUE(request.contains(description)) << request.toStdString();
        EXPECT_FALSE(request.contains("\r\nUser-Agent:")) << request.toStdString();
    }
    // SIP port 5061 + (12345 mod 60474, even) = 17405 when free, else two on; RTP 16344.
    const QRegularExpression contact("Contact: <sip:100@127\\.0\\.0\\.1:(\\d+);ob>");
    const QRegularExpressionMatch match = contact.match(requests.first());
    ASSERT_TRUE(match.hasMatch());
    const int sipPort = match.captured(1).toInt();
    // The base 5061 is odd and the offset even, so the port stays odd; a busy port moves the
    // choice two further on, which is why only a lower bound is checked.
    EXPECT_EQ(sipPort % 2, 1);
    EXPECT_GE(sipPort, 17405);
    // The RTP port uses the same offset on the default KRTPPort base: 4000 + 12344 = 16344.
    EXPECT_TRUE(isListening(QHostAddress("127.0.0.1"), 16344, ::Transport::Udp));
    expectNoSecretLogged(rig);
}

// The second login first logs the first one out, visible as a presence logout before the second
// presence login. The four REGISTERs are two registrations and two un-registrations, and nothing
// reaches the delegate after logout().
TEST(VoIPCoreLogin, SecondLoginUnregistersFirstAndReportsAfterLogoutChangeNothing) {
    EngineRig rig;
    ASSERT_TRUE(rig.net.isValid());
    ASSERT_TRUE(rig.registrars.start({{1, 6061, "unregister.xml", {}, 2}}));
    VoIPCore& core = rig.engine();
    core.login("100", kPassword);
    ASSERT_TRUE(rig.delegate.waitFor(1));
    core.login("100", kPassword);
    ASSERT_TRUE(rig.delegate.waitFor(2));
    core.logout();
    rig.drain();
    EXPECT_EQ(rig.registrars.wait(), QList<int>{0});
    EXPECT_EQ(rig.delegate.events(), (QStringList{"onLoginOK", "onLoginOK"}));
    const QString login = "login 100 " + kDigest;
    EXPECT_EQ(rig.presence.calls(), (QStringList{login, "logout", login, "logout"}));
    EXPECT_TRUE(core.isOffline());
    EXPECT_EQ(rig.registerRequests().size(), 4);
}

// No registrar is started, so the REGISTER goes unanswered until Timer F at 64 × 500 ms = 32 s,
// and the test checks the state in between. The logout then ends the attempt without any
// onLoginError.
TEST(VoIPCoreLogin, RegisteringIsNeitherOnlineNorOffline) {
    EngineRig rig;
    rig.defaults->setValue("VuDOZAD/SIPTimerT1", 500); // nobody answers for 32 s
    VoIPCore& core = rig.engine();
    EXPECT_TRUE(core.isOffline());
    core.login("100", kPassword);
    rig.drain();
    EXPECT_FALSE(core.isOnline());
    EXPECT_FALSE(core.isOffline());
    core.logout();
    rig.drain();
    EXPECT_TRUE(core.isOffline());
    EXPECT_TRUE(rig.delegate.events().isEmpty());
}

// The first engine's local failure moves the choice to the backup, and a second engine in the same
// settings keeps it. The second rig starts from fresh settings with no network, so the primary
// stays chosen but KSIPServer falls back to host 3 from the deployment.
TEST(VoIPCoreLogin, ServerChoiceSurvivesANewEngineAndFallsBackWithoutNetwork) {
    {
        EngineRig rig;
        rig.defaults->setValue("KRegInterval", 0); // a local failure, then the failover
        rig.engine().login("100", kPassword);
        ASSERT_TRUE(rig.delegate.waitFor(1));
        rig.drain();
        EXPECT_EQ(rig.setting("KSIPServerDomain"), rig.server(2));
        rig.engine().start();
        rig.drain();
        EXPECT_EQ(rig.setting("KSIPServerDomain"), rig.server(2)) << "kept by a new engine";
        EXPECT_EQ(rig.setting("KSIPServer"), rig.server(2));
        // Two engines were built in this scope, so the speaker route is expected exactly twice.
        EXPECT_EQ(rig.audio.requestedRoutes(),
                  QList<platform::AudioSession::RouteOverride>(
                      2, platform::AudioSession::RouteOverride::Speaker))
            << "once per engine";
    }
    EngineRig rig;
    rig.reachability.setReachable(false);
    rig.engine().start();
    rig.drain();
    EXPECT_EQ(rig.setting("KSIPServerDomain"), rig.server(1));
    EXPECT_EQ(rig.setting("KSIPServer"), rig.server(3)) << "the fixed fallback";
    // The defaults start() writes into empty settings, key by key.
    const QVariantMap registered{{"KRegInterval", 20},
                                 {"KAliveInterval", 0},
                                 {"KEnableEC", true},
                                 {"KEnableVAD", false},
                                 {"KEnableNat", true},
                                 {"KEnableICE", false},
                                 {"KKeypadPlaySound", true},
                                 {"KDTMF", 1},
                                 {"KClockRate", 8000},
                                 {"KLogLevel", 6},
                                 {"KSIPPort", 5061},
                                 {"KRTPPort", 4000},
                                 {"VuDOZAD/SIPRedirectLimit", 5}};
    for (auto it = registered.begin(); it != registered.end(); ++it)
        EXPECT_EQ(rig.defaults->value(it.key()), it.value()) << it.key().toStdString();
}

// The delegate check comes first: setVoipDelegate on the core, called by engine(), must already
// have reached presence. Then a null number or a null password must not even reach presence or
// pick a server.
TEST(VoIPCoreLogin, NullTextsDoNothingAndTheDelegateReachesPresence) {
    EngineRig rig;
    VoIPCore& core = rig.engine();
    EXPECT_EQ(rig.presence.delegate_.load(), &rig.delegate);
    core.login(QString(), kPassword);
    core.login("100", QString());
    rig.drain();
    EXPECT_TRUE(rig.presence.calls().isEmpty());
    EXPECT_EQ(rig.setting("KSIPServer"), QString()) << "nothing started";
}

// Called statically with no engine. A connected transport reports nothing; a disconnected one
// yields exactly one error, carrying the protocol, the bracketed address and the status.
TEST(VoIPCoreLogin, TransportDisconnectedLine) {
    ErrorRecorder errors;
    VoIPCore::onTransportState("UDP", stack::TransportState::Connected, {"127.0.0.9", 6061}, 0);
    VoIPCore::onTransportState("UDP", stack::TransportState::Disconnected, {"127.0.0.9", 6061},
                               120104);
    ASSERT_EQ(errors.entries().size(), 1);
    EXPECT_EQ(errors.entries().first().sender, "VoIPCore");
    EXPECT_EQ(errors.entries().first().title,
              "SIP UDP transport is disconnected from [127.0.0.9:6061]");
    EXPECT_EQ(errors.entries().first().status, 120104);
}

// A registration granted for 6 s is refreshed after 5 s; T1 = 250 ms keeps Timer F at 16 s, well
// past the test.
TEST(VoIPCoreLogin, KamailioTakesTheRefreshAnsweredUpFrontAndForgetsTheBindingAtLogout) {
    EngineRig rig;
    ASSERT_TRUE(rig.net.isValid());
    rig.defaults->setValue("KRegInterval", 6);         // refreshed after 5 s
    rig.defaults->setValue("VuDOZAD/SIPTimerT1", 250); // not about timeouts: Timer F after 16 s
    KamailioRegistrar kamailio(kDigest);
    ASSERT_TRUE(kamailio.start());
    // The relay forwards traffic for the primary's address to the Kamailio instance and logs each
    // message descrambled.
    ScramblingRelay relay({{rig.server(1), kamailio.address()}});
    ASSERT_TRUE(relay.start());
    VoIPCore& core = rig.engine();
    core.login("100", kPassword);
    ASSERT_TRUE(rig.delegate.waitFor(2)) << "the login and its refresh";
    EXPECT_EQ(rig.delegate.events(), (QStringList{"onLoginOK", "onLoginOK"}));
    core.logout();
    rig.drain();
    // The un-REGISTER is challenged too and answered although the account is gone.
    waitUntil([&] { return kamailio.bindingLines().join('\n').contains("expires=0"); }, 10000);
    const QStringList lines = kamailio.bindingLines();
    // Expected bindings: the login, the refresh and the un-REGISTER.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    for (const QString& line : lines.mid(0, 2)) {
        EXPECT_TRUE(line.startsWith("binding user=100 expires=6 quser=100*VuDOZAD For iOS"))
            << line.toStdString();
    }
    EXPECT_TRUE(lines.last().startsWith("binding user=100 expires=0 "))
        << lines.last().toStdString();
    EXPECT_EQ(rig.delegate.events().size(), 2) << "nothing reported after the logout";
    // A retransmitted REGISTER is challenged again (statelessly): count requests, not copies.
    // The login and the un-REGISTER are challenged; the refresh carries the login's answer
    // with the nonce kamailio still holds valid, and is taken at once.
    QSet<QString> challenged;
    QSet<QString> answeredUpFront;
    // Static so the pattern is compiled once; the capture is the CSeq number, and sets keep one
    // entry per request however often it was retransmitted.
    static const QRegularExpression cseq(QStringLiteral("\r\nCSeq:\\s*(\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Reads the relay's descrambled copy of each message; 401 responses and REGISTERs carrying
    // Authorization are told apart by the start of their first line.
    for (const QJsonObject& line : relay.log()) {
        const QString plain = line.value("plain").toString();
        if (plain.startsWith("SIP/2.0 401"))
            challenged.insert(cseq.match(plain).captured(1));
        if (plain.startsWith("REGISTER ") && plain.contains("\r\nAuthorization: Digest "))
            answeredUpFront.insert(cseq.match(plain).captured(1));
    }
    EXPECT_EQ(challenged, (QSet<QString>{"1", "4"}))
        << QStringList(challenged.values()).join(' ').toStdString();
    EXPECT_TRUE(answeredUpFront.contains("3"))
        << QStringList(answeredUpFront.values()).join(' ').toStdString();
}

// The primary redirects to host 3 on port 7060, which challenges and then grants. That takes three
// REGISTERs: to the primary, to the target, and to the target with credentials. The redirect
// counts as no failover, so the chosen domain stays host 1.
TEST(VoIPCoreLogin, FollowedRedirectRegistersAtTheTargetWithCredentials) {
    EngineRig rig({}, {6061, 7060});
    ASSERT_TRUE(rig.net.isValid());
    ASSERT_TRUE(rig.registrars.start(
        {SipRegistrars::finalCode(1, 6061, "301 Moved Permanently",
                                  "Contact: <sip:" + rig.net.address(3, 7060) + ">"),
         challenging(3, "20", 7060)}));
    rig.engine().login("100", kPassword);
    ASSERT_TRUE(rig.delegate.waitFor(1));
    EXPECT_EQ(rig.registrars.wait(), (QList<int>{0, 0}));
    EXPECT_EQ(rig.delegate.events(), QStringList{"onLoginOK"});
    EXPECT_EQ(rig.setting("KSIPServerDomain"), rig.server(1)) << "no failover";
    EXPECT_EQ(rig.registerRequests().size(), 3);
}

// With a fake installed as the shared engine, a login with a null number leaves no command behind,
// and commands are recorded on the calling thread.
TEST(VoIPCoreLogin, TheSharedEngineCanBeReplaced) {
    FakeVoIPEngine fake;
    platform::ScopedShared<VoIPEngine> scope(fake);
    VoIPEngine::shared().login("100", kPassword);
    VoIPEngine::shared().login(QString(), kPassword);
    VoIPEngine::shared().logout();
    const QList<FakeVoIPEngine::Command> commands = fake.commands();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands.at(0).name, "login");
    EXPECT_EQ(commands.at(0).argument, "100");
    EXPECT_EQ(commands.at(0).thread, QThread::currentThread());
    EXPECT_EQ(commands.at(1).name, "logout");
}

// goBackgroundSync runs on the engine thread, as its synchronous name requires. The engine is
// offline as soon as it returns, presence gets goAway instead of logout, and no further event
// reaches the delegate.
TEST(VoIPCoreLogin, GoingToTheBackgroundUnregistersWithQBackground) {
    EngineRig rig;
    ASSERT_TRUE(rig.net.isValid());
    ASSERT_TRUE(rig.registrars.start({{1, 6061, "unregister-goaway.xml"}}));
    VoIPCore& core = rig.engine();
    core.login("100", kPassword);
    ASSERT_TRUE(rig.delegate.waitFor(1));
    rig.onEngineThread([&core] { core.goBackgroundSync(); });
    EXPECT_TRUE(core.isOffline());
    EXPECT_EQ(rig.registrars.wait(), QList<int>{0});
    EXPECT_EQ(rig.presence.calls(), (QStringList{"login 100 " + kDigest, "goAway"}));
    EXPECT_EQ(rig.delegate.events(), QStringList{"onLoginOK"});
}
