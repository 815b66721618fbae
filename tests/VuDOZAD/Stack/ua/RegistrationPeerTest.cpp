// SPDX-License-Identifier: GPL-3.0-or-later
// The account and its registration client against SIPp registrars through the scrambling
// relay on loopback: notices and their order, the headers on every REGISTER, challenges, 423,
// refresh, redirects, final codes, un-REGISTER, go-away and drop.
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/HostResolver.h"
#include "VuDOZAD/Stack/sip/RegClient.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/ua/AccountConfig.h"
#include "VuDOZAD/Stack/ua/AccountInfo.h"
#include "VuDOZAD/Stack/ua/MessageData.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

#include "support/ErrorRecorder.h"
#include "support/ScramblingRelay.h"
#include "support/SharedLog.h"
#include "support/SipRegistrars.h"
#include "support/SipTestNet.h"
#include "support/SippProcess.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace stack;

namespace {

// The password both sides use: the account's credential carries it and challenging() hands it to
// the registrar scenario as its "password" key, so the digest the stack computes is the one the
// registrar expects.
const QByteArray kDigestPassword =
    QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex().toUpper();
// Set as the stack's quserAgent; the refresh test expects it verbatim as the QUser-Agent value on
// every REGISTER.
constexpr char kQUserAgent[] = "100*Dialer test*3*2*127.0.0.1";

// What the user agent told, in order: notices ("send"), sends ("started") and results
// ("state", with the status and redirect flag accountInfo gave inside the callback).
class Recorder {
public:
    // kind is "send", "started" or "state". For "started", text is "renew" or "unregister" and
    // value the account id; for "state", text is accountInfo's return code as a number and value
    // the account's status.
    struct Event {
        QByteArray kind;
        QByteArray text;
        int value = 0;
        // Only "state" events set this, from the AccountInfo read inside the callback.
        bool redirecting = false;
    };

    void add(Event event) { log_.append(std::move(event)); }
    // Waits until `count` events of `kind` came; false after `timeoutMs`.
    bool waitFor(const QByteArray& kind, int count, int timeoutMs = 15000) {
        // The predicate sees the whole log on each check and asks for at least `count`, so more
        // events than awaited still succeed.
        return log_.waitUntil(
            [&](const QList<Event>& events) {
                return std::count_if(events.begin(), events.end(),
                                     [&](const Event& e) { return e.kind == kind; }) >= count;
            },
            timeoutMs);
    }
    QList<Event> events() const { return log_.items(); }
    // Keeps the log's order, so first() and at(i) are the first and i-th event of that kind.
    QList<Event> of(const QByteArray& kind) const {
        QList<Event> out;
        for (const Event& event : events())
            if (event.kind == kind)
                out.append(event);
        return out;
    }
    // The texts of one kind in order, compared whole against the expected notices so a missing or
    // extra notice fails.
    QList<QByteArray> texts(const QByteArray& kind) const {
        QList<QByteArray> out;
        for (const Event& event : of(kind))
            out.append(event.text);
        return out;
    }

private:
    SharedLog<Event> log_;
};

using Peer = SipRegistrars::Peer;

// A running user agent on 127.0.0.1 whose callbacks feed a Recorder, SIPp registrars behind
// one relay, and the account to add.
class Rig {
public:
    // t1 is the stack's T1 in milliseconds; a smaller one shortens every SIP timer, e.g. Rig(20)
    // gives Timer F at 64 × 20 = 1280 ms.
    explicit Rig(qint64 t1 = 500) {
        UserAgent::create();
        UaConfig config;
        // With quserAgent set, every REGISTER carries a QUser-Agent header.
        config.quserAgent = kQUserAgent;
        config.timers.t1 = t1;
        // Each notice text becomes a "send" event, so the notices' order can be checked against
        // the other callbacks.
        config.callbacks.onRegSend = [this](const QByteArray& text) {
            recorder.add({"send", text});
        };
        // The renew flag is stored as text and the account id as value.
        config.callbacks.onRegStarted = [this](int id, bool renew) {
            recorder.add({"started", renew ? "renew" : "unregister", id});
        };
        // accountInfo is called inside the callback so the recorded status and redirect flag are
        // those at report time; a later read could already see the next attempt.
        config.callbacks.onRegState = [this](int id) {
            AccountInfo info;
            const int status = UserAgent::instance()->accountInfo(id, info);
            recorder.add({"state", QByteArray::number(status), info.status, info.redirecting});
        };
        UserAgent* ua = UserAgent::instance();
        // The && chain stops at the first failing step; tests ASSERT on ok, so a Rig that did not
        // come up skips the case rather than run against a half-started agent.
        ok = ua->init(config) == Status::Success &&
             ua->createUdpTransport(TransportConfig{
                 0, "127.0.0.1", "127.0.0.1", ScramblingRelay::testKey()}) == Status::Success &&
             ua->start() == Status::Success && net.isValid();
    }
    // Registrars stop before the agent is destroyed; destroying it lets the next case's Rig call
    // UserAgent::create again.
    ~Rig() {
        registrars.stop();
        UserAgent::destroy();
    }

    bool startPeers(const QList<Peer>& peers) { return registrars.start(peers); }

    // Asks regTimeout 20, the Expires every REGISTER is expected to carry, and lists only the
    // first registrar's host and port as allowedDestinations.
    AccountConfig account() const {
        AccountConfig config;
        const QByteArray server = net.address(1, 6061).toLatin1();
        config.id = "sip:100@" + server;
        config.regUri = "sip:" + server;
        config.regTimeout = 20;
        config.credentials = {Credential{"*", "Digest", "100", kDigestPassword}};
        config.allowedDestinations = {HostPort{net.host(1).toLatin1(), 6061}};
        return config;
    }
    // Returns the id on success, else the negated status, so EXPECT_EQ(add(), 0) checks both
    // success and that slot 0 was taken.
    int add() {
        int id = -1;
        const int status = UserAgent::instance()->addAccount(account(), true, &id);
        return status == Status::Success ? id : -status;
    }
    // Builds "sip:" plus the net's address for the host and port, the form the notice texts end
    // with.
    QByteArray uri(int host, quint16 port) const {
        return "sip:" + net.address(host, port).toLatin1();
    }
    SipTestNet net{{6061, 5060, 7060}};
    Recorder recorder;
    SipRegistrars registrars{net};
    bool ok = false;
};

// A registrar at host 1, port 6061; expires defaults to "20" to match the account's regTimeout,
// and the refresh tests pass a shorter grant.
Peer challenging(const QString& scenario, const QString& challenge, const QString& expires = "20") {
    return {1,
            6061,
            scenario,
            {"-key", "challenge", challenge, "-key", "user", "100", "-key", "password",
             kDigestPassword, "-key", "expires", expires}};
}

} // namespace

// Two 401 challenges, with and without qop, and one 407: each is answered once with credentials,
// announced by a second notice, and ends with a 200 state. The SIPp exit code 0 carries the
// scenario's own checks.
TEST(Registration, ChallengeIsAnsweredAndAnnouncedWithQUserAgentOnBoth) {
    const struct {
        const char* scenario;
        const char* challenge;
    } cases[] = {
        {"register-401-200.xml", "realm=\"dialer.test\", nonce=\"a1b2\", qop=\"auth\""},
        {"register-401-200.xml", "realm=\"dialer.test\", nonce=\"c3d4\""},
        {"register-407-200.xml", "realm=\"dialer.test\", nonce=\"e5f6\", qop=\"auth\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.challenge);
        Rig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startPeers({challenging(c.scenario, c.challenge)}));
        EXPECT_EQ(rig.add(), 0);
        ASSERT_TRUE(rig.recorder.waitFor("state", 1));
        EXPECT_EQ(rig.recorder.of("state").first().value, 200);
        const QByteArray registrar = rig.uri(1, 6061);
        EXPECT_EQ(
            rig.recorder.texts("send"),
            (QList<QByteArray>{"register to server:" + registrar,
                               "after recv 401,register to server with authinfo:" + registrar}));
        // The authenticated resend is not reported as a new start: one "started" for two
        // REGISTERs.
        EXPECT_EQ(rig.recorder.of("started").size(), 1);
        EXPECT_EQ(rig.registrars.sipp(0).wait(), 0) << "QUser-Agent on both, digest accepted";
        EXPECT_EQ(UserAgent::instance()->clearAccount(0), Status::Success);
        EXPECT_EQ(UserAgent::instance()->accountCount(), 0);
    }
}

// The registrar grants 6 s while 20 is asked, so a refresh must come well inside the 20 s wait;
// the refresh is challenged and answered like the first REGISTER.
TEST(Registration, RefreshComesBeforeExpiryAndIsChallengedAgain) {
    Rig rig;
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.startPeers(
        {challenging("register-refresh.xml", "realm=\"dialer.test\", nonce=\"77\"", "6")}));
    EXPECT_EQ(rig.add(), 0);
    ASSERT_TRUE(rig.recorder.waitFor("state", 2, 20000));
    for (const Recorder::Event& state : rig.recorder.of("state"))
        EXPECT_EQ(state.value, 200);
    const QByteArray registrar = rig.uri(1, 6061);
    EXPECT_EQ(rig.recorder.texts("send"),
              (QList<QByteArray>{"register to server:" + registrar,
                                 "after recv 401,register to server with authinfo:" + registrar,
                                 "sip reg refresh,register to server:" + registrar,
                                 "after recv 401,register to server with authinfo:" + registrar}));
    AccountInfo info;
    ASSERT_EQ(UserAgent::instance()->accountInfo(0, info), Status::Success);
    // info.expires is the granted 6, not the asked 20.
    EXPECT_EQ(info.expires, 6);
    EXPECT_EQ(rig.registrars.sipp(0).wait(), 0);
    UserAgent::instance()->clearAccount(0);

    // One client: one Call-ID and From tag, CSeq up by one per request, the same Contact,
    // Expires and Allow on each, and "QUser-Agent" after them.
    const QStringList requests = rig.registrars.sentRequests();
    // Four requests: the first REGISTER, its authenticated resend, the refresh and its
    // authenticated resend.
    ASSERT_EQ(requests.size(), 4);
    // Returns the value after "Name: " on the first matching line, or an empty QString when the
    // header is absent, which the User-Agent and Supported checks rely on.
    const auto headerOf = [](const QString& request, const QString& name) {
        for (const QString& line : request.split("\r\n"))
            if (line.startsWith(name + ": "))
                return line.mid(name.size() + 2);
        return QString();
    };
    for (int i = 0; i < requests.size(); ++i) {
        const QString& request = requests.at(i);
        SCOPED_TRACE(request.toStdString());
        EXPECT_TRUE(request.startsWith("REGISTER " + registrar + " SIP/2.0\r\n"));
        // CSeq runs 1, 2, 3, 4 across all four requests, the refresh included.
        EXPECT_EQ(headerOf(request, "CSeq"), QString::number(i + 1) + " REGISTER");
        EXPECT_EQ(headerOf(request, "Call-ID"), headerOf(requests.first(), "Call-ID"));
        EXPECT_EQ(headerOf(request, "From"), headerOf(requests.first(), "From"));
        EXPECT_TRUE(headerOf(request, "From").contains(";tag="));
        EXPECT_EQ(headerOf(request, "To"), "<sip:100@" + rig.net.address(1, 6061) + ">");
        EXPECT_TRUE(QRegularExpression("^<sip:100@127\\.0\\.0\\.1:\\d+;ob>$")
                        .match(headerOf(request, "Contact"))
                        .hasMatch());
        EXPECT_EQ(headerOf(request, "Expires"), "20") << "asked, though 6 was granted";
        EXPECT_FALSE(headerOf(request, "Allow").isEmpty());
        EXPECT_EQ(headerOf(request, "QUser-Agent"), kQUserAgent);
        // Compares offsets in the text: Expires must come before QUser-Agent.
        EXPECT_LT(request.indexOf("\r\nExpires:"), request.indexOf("\r\nQUser-Agent:"));
        EXPECT_EQ(headerOf(request, "User-Agent"), QString()) << "user_agent is empty";
        EXPECT_EQ(headerOf(request, "Supported"), QString()) << "no outbound over UDP";
    }
}

// With DNS slow or down, a look-up under the stack lock would hold it through the resolver's
// time-outs: the registrar's name is looked up without it, before the REGISTER and before a
// refresh that comes after its remembered answer has gone.
TEST(Registration, RegistrarNameIsLookedUpWithoutTheStackLockBeforeEachRefresh) {
    Rig rig;
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.startPeers(
        {challenging("register-refresh.xml", "realm=\"dialer.test\", nonce=\"77\"", "8")}));
    // One entry per resolver call: whether the calling thread held the stack lock.
    SharedLog<bool> askedUnderLock;
    const QByteArray registrarHost = rig.net.host(1).toLatin1();
    // Only "registrar.test" resolves, to the first registrar's host; any other name gets NotFound.
    const HostResolver resolver = [&](const QByteArray& name, QByteArray& address) {
        askedUnderLock.append(StackLock::isHeldByCurrentThread());
        if (name != "registrar.test")
            return int(Status::NotFound);
        address = registrarHost;
        return int(Status::Success);
    };
    // Puts the previous resolver back on any exit, a failed ASSERT included; setHostResolver
    // returns the one it replaced.
    struct Restore {
        HostResolver previous;
        ~Restore() { setHostResolver(previous); }
    } restore{setHostResolver(resolver)};

    AccountConfig config = rig.account();
    config.regUri = "sip:registrar.test:6061";
    // Looks the name up here, outside the stack lock, as the engine does before it adds an
    // account.
    lookUpUriHost(config.regUri); // as the engine does before it adds the account
    int id = -1;
    ASSERT_EQ(UserAgent::instance()->addAccount(config, true, &id), Status::Success);
    ASSERT_TRUE(rig.recorder.waitFor("state", 1));
    // Installing the resolver again drops the remembered answer, so the refresh needs a fresh
    // look-up.
    setHostResolver(resolver); // the remembered answer is gone, as a minute later
    ASSERT_TRUE(rig.recorder.waitFor("state", 2, 20000));
    UserAgent::instance()->clearAccount(id);
    EXPECT_EQ(rig.registrars.sipp(0).wait(), 0);
    for (const Recorder::Event& state : rig.recorder.of("state"))
        EXPECT_EQ(state.value, 200);
    // Exactly two look-ups, both without the lock: one before the first REGISTER, one before the
    // refresh.
    EXPECT_EQ(askedUnderLock.items(), (QList<bool>{false, false}));
}

// The answer's Expires sets the granted expiry; a non-numeric value counts as absent, and an
// absent one falls back to the asked regTimeout of 6.
TEST(Registration, GrantedExpiryComesFromTheAnswerElseTheRequest) {
    const struct {
        const char* extra;
        int expires;
    } cases[] = {
        {"Expires: 45", 45},
        {"Expires: soon", 6}, // not a number: absent
        {"X-None: 1", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        Rig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startPeers({SipRegistrars::finalCode(1, 6061, "200 OK", c.extra)}));
        AccountConfig config = rig.account();
        config.regTimeout = 6;
        int id = -1;
        ASSERT_EQ(UserAgent::instance()->addAccount(config, true, &id), Status::Success);
        ASSERT_TRUE(rig.recorder.waitFor("state", 1));
        AccountInfo info;
        ASSERT_EQ(UserAgent::instance()->accountInfo(0, info), Status::Success);
        EXPECT_EQ(info.expires, c.expires);
        EXPECT_EQ(rig.registrars.sipp(0).wait(), 0);
        UserAgent::instance()->clearAccount(0);
    }
}

// A final non-2xx answer is reported as its own code with no local error, and the registration
// client no longer exists afterwards.
TEST(Registration, FinalAnswersAreTheAccountResult) {
    const struct {
        const char* code;
        int expected;
        int localError;
    } cases[] = {
        {"403 Forbidden", 403, 0},           {"302 Moved Temporarily", 302, 0},
        {"404 Not Found", 404, 0},           {"500 Server Internal Error", 500, 0},
        {"503 Service Unavailable", 503, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Rig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startPeers({SipRegistrars::finalCode(1, 6061, c.code)}));
        EXPECT_EQ(rig.add(), 0);
        ASSERT_TRUE(rig.recorder.waitFor("state", 1));
        EXPECT_EQ(rig.recorder.of("state").first().value, c.expected);
        AccountInfo info;
        ASSERT_EQ(UserAgent::instance()->accountInfo(0, info), Status::Success);
        EXPECT_EQ(info.regLastErr, c.localError);
        // setRegistration fails with InvalidOperation because no client is left to act on.
        EXPECT_EQ(UserAgent::instance()->setRegistration(0, false), Status::InvalidOperation)
            << "the client is gone";
        EXPECT_EQ(rig.registrars.sipp(0).wait(), 0);
    }
}

// Two ways the attempt ends: a registrar that rejects the digest again with the same nonce and
// stale=false, and no registrar at all.
TEST(Registration, RejectedCredentialsAndSilenceEndTheAttempt) {
    {
        Rig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startPeers(
            {{1,
              6061,
              "uas-digest-reject.xml",
              {"-key", "challenge", "realm=\"dialer.test\", nonce=\"same\", stale=false"}}}));
        EXPECT_EQ(rig.add(), 0);
        ASSERT_TRUE(rig.recorder.waitFor("state", 1));
        EXPECT_EQ(rig.recorder.of("state").first().value, 401);
        AccountInfo info;
        ASSERT_EQ(UserAgent::instance()->accountInfo(0, info), Status::Success);
        // The second 401 is not answered a third time; the local error is FailedCredential.
        EXPECT_EQ(info.regLastErr, Status::FailedCredential);
        EXPECT_EQ(rig.registrars.sipp(0).wait(), 0) << "no third REGISTER";
    }
    {
        // T1 of 20 ms: Timer F fires at 64 × 20 = 1280 ms, and with no peer started the result is
        // 408.
        Rig rig(20); // Timer F after 1.28 s
        ASSERT_TRUE(rig.ok);
        EXPECT_EQ(rig.add(), 0); // nobody listens where the registrar should be
        ASSERT_TRUE(rig.recorder.waitFor("state", 1));
        EXPECT_EQ(rig.recorder.of("state").first().value, 408);
    }
}

// A 423 is retried once with a longer Expires: the Min-Expires value when given, otherwise the
// fill WANT that the scenario checks.
TEST(Registration, IntervalTooBriefIsRetriedWithTheLongerExpiry) {
    const struct {
        const char* extra;
        const char* want;
    } cases[] = {{"Min-Expires: 60", "60"}, {"X-None: 1", "3601"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        Rig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startPeers({Peer{
            1, 6061, "register-423.xml", {"-key", "extra", c.extra}, 1, {{"WANT", c.want}}}}));
        EXPECT_EQ(rig.add(), 0);
        ASSERT_TRUE(rig.recorder.waitFor("state", 1));
        EXPECT_EQ(rig.recorder.of("state").first().value, 200);
        const QByteArray registrar = rig.uri(1, 6061);
        EXPECT_EQ(rig.recorder.texts("send"),
                  (QList<QByteArray>{"register to server:" + registrar,
                                     "after recv 423,register to server:" + registrar}));
        EXPECT_EQ(rig.registrars.sipp(0).wait(), 0);
        UserAgent::instance()->clearAccount(0);
    }
    // Min-Expires 10 is not above the asked 20, so there is no retry and 423 is the result.
    Rig rig; // a Min-Expires no longer than asked: the 423 stands
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.startPeers(
        {SipRegistrars::finalCode(1, 6061, "423 Interval Too Brief", "Min-Expires: 10")}));
    EXPECT_EQ(rig.add(), 0);
    ASSERT_TRUE(rig.recorder.waitFor("state", 1));
    EXPECT_EQ(rig.recorder.of("state").first().value, 423);
}

// A 301 whose Contact is a sip URI is followed: to its port, or 5060 when none is given. With no
// Contact, or a tel URI, the 301 is the result after one notice.
TEST(Registration, MovedPermanentlyIsFollowedBeforeItIsReported) {
    const struct {
        const char* contact; // %1: the third host
        quint16 targetPort;
    } cases[] = {
        {"Contact: <sip:%1:7060>", 7060},
        {"Contact: <sip:%1>", 5060},
        {"X-None: 1", 0},
        {"Contact: <tel:+4930123>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contact);
        Rig rig;
        ASSERT_TRUE(rig.ok);
        QList<Peer> peers{SipRegistrars::finalCode(1, 6061, "301 Moved Permanently",
                                                   QString(c.contact).arg(rig.net.host(3)))};
        if (c.targetPort)
            peers.append(SipRegistrars::finalCode(3, c.targetPort, "200 OK", "Expires: 20"));
        ASSERT_TRUE(rig.startPeers(peers));
        EXPECT_EQ(rig.add(), 0);
        // Two states when redirected: the 301 with redirecting true, then the target's 200.
        ASSERT_TRUE(rig.recorder.waitFor("state", c.targetPort ? 2 : 1));
        const QList<Recorder::Event> states = rig.recorder.of("state");
        EXPECT_EQ(states.first().value, 301);
        EXPECT_EQ(states.first().redirecting, c.targetPort != 0);
        if (!c.targetPort) {
            EXPECT_EQ(rig.recorder.texts("send").size(), 1);
            continue;
        }
        EXPECT_EQ(states.at(1).value, 200);
        QList<QByteArray> order;
        for (const Recorder::Event& event : rig.recorder.events())
            order.append(event.kind + ' ' + event.text);
        const QByteArray target = rig.uri(3, c.targetPort);
        // The first six events show the order: redirect notice before the new REGISTER's notice
        // and start, then the 301 state, reported only after the new REGISTER was sent.
        EXPECT_EQ(
            order.mid(0, 6),
            (QList<QByteArray>{"send register to server:" + rig.uri(1, 6061), "started renew",
                               "send after recv 301,start redirect...",
                               "send register to server:" + target, "started renew", "state 0"}));
        for (const int code : rig.registrars.wait())
            EXPECT_EQ(code, 0);
        UserAgent::instance()->clearAccount(0);
    }
}

// Host 3 keeps answering 301 back to itself; five redirects are followed, five redirect notices,
// and the sixth 301 is reported as the result with redirecting false.
TEST(Registration, RedirectLoopStopsAtTheCap) {
    Rig rig;
    ASSERT_TRUE(rig.ok);
    const QString loop = QString("Contact: <sip:%1:7060>").arg(rig.net.host(3));
    ASSERT_TRUE(
        rig.startPeers({SipRegistrars::finalCode(1, 6061, "301 Moved Permanently", loop),
                        SipRegistrars::finalCode(3, 7060, "301 Moved Permanently", loop, 5)}));
    EXPECT_EQ(rig.add(), 0);
    ASSERT_TRUE(rig.recorder.waitFor("state", 6));
    const QList<Recorder::Event> states = rig.recorder.of("state");
    EXPECT_TRUE(states.at(4).redirecting);
    EXPECT_FALSE(states.at(5).redirecting) << "the sixth 301 is the result";
    EXPECT_EQ(rig.recorder.texts("send").count("after recv 301,start redirect..."), 5);
    for (const int code : rig.registrars.wait())
        EXPECT_EQ(code, 0);
}

// deleteAccount with goaway 0 sends an un-REGISTER with its notice; goaway 1 still sends it but
// gives no notice; clearAccount sends nothing. None reports a state afterwards, and the slot
// becomes invalid.
TEST(Registration, DeleteUnregistersGoAwayMarksItClearSendsNothing) {
    const struct {
        const char* scenario;
        int goaway;   // -1: clearAccount
        int notices;  // after the REGISTER's one
        int requests; // REGISTERs the relay saw
    } cases[] = {
        {"unregister.xml", 0, 1, 2},
        {"unregister-goaway.xml", 1, 0, 2},
        {"register-final-code.xml", -1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        Rig rig;
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.startPeers({c.goaway < 0 ? SipRegistrars::finalCode(1, 6061, "200 OK")
                                                 : Peer{1, 6061, c.scenario, {}}}));
        EXPECT_EQ(rig.add(), 0);
        ASSERT_TRUE(rig.recorder.waitFor("state", 1));
        UserAgent* ua = UserAgent::instance();
        EXPECT_EQ(c.goaway < 0 ? ua->clearAccount(0) : ua->deleteAccount(0, c.goaway),
                  Status::Success);
        EXPECT_EQ(ua->accountCount(), 0);
        EXPECT_FALSE(ua->isAccountValid(0));
        EXPECT_EQ(rig.registrars.sipp(0).wait(), 0);
        EXPECT_EQ(rig.recorder.of("state").size(), 1) << "no report after the delete";
        EXPECT_EQ(rig.recorder.texts("send").size(), 1 + c.notices);
        // The un-REGISTER is a second start; clearAccount leaves only the first.
        EXPECT_EQ(rig.recorder.of("started").size(), c.goaway < 0 ? 1 : 2);
        EXPECT_EQ(rig.registrars.sentRequestLines().size(), c.requests);
        AccountInfo info;
        EXPECT_EQ(ua->accountInfo(0, info), Status::InvalidArgument);
    }
}

TEST(Registration, AccountOperationsCheckTheirArguments) {
    Rig rig;
    ASSERT_TRUE(rig.ok);
    UserAgent* ua = UserAgent::instance();
    // Slot 1 is out of range; slot 0 is in range but holds no account yet.
    EXPECT_EQ(ua->setRegistration(1, true), Status::InvalidArgument);
    EXPECT_EQ(ua->setRegistration(0, true), Status::InvalidOperation);
    EXPECT_EQ(ua->goAwayAccount(1), Status::InvalidArgument);
    EXPECT_EQ(ua->goAwayAccount(0), Status::InvalidOperation);
    EXPECT_EQ(ua->deleteAccount(-1, 0), Status::InvalidArgument);
    AccountConfig bad = rig.account();
    bad.id = "mailto:100@example.org";
    int id = -1;
    {
        ErrorRecorder errors;
        // A non-SIP id is refused with InvalidUri and exactly one error titled "Error adding
        // account"; id is left at -1.
        EXPECT_EQ(ua->addAccount(bad, true, &id), Status::InvalidUri);
        ASSERT_EQ(errors.entries().size(), 1);
        EXPECT_EQ(errors.entries().first().title, "Error adding account");
    }
    EXPECT_EQ(id, -1);
    RegClient* client = nullptr;
    const auto ignore = [](RegClient&, const RegClient::Result&) {};
    {
        // Each create call runs under the stack lock and fails with InvalidArgument for a null
        // endpoint, an empty callback or a null output pointer.
        StackLock lock;
        EXPECT_EQ(RegClient::create(nullptr, 0, ignore, {}, &client), Status::InvalidArgument);
        EXPECT_EQ(RegClient::create(&ua->endpoint(), 0, {}, {}, &client), Status::InvalidArgument);
        EXPECT_EQ(RegClient::create(&ua->endpoint(), 0, ignore, {}, nullptr),
                  Status::InvalidArgument);
    }
    AccountConfig quiet = rig.account();
    // Added without registering: status 100 until an answer, and goAwayAccount has no client to
    // act on.
    quiet.registerOnAccAdd = false;
    EXPECT_EQ(ua->addAccount(quiet, true, &id), Status::Success);
    EXPECT_EQ(id, 0);
    AccountInfo info;
    ASSERT_EQ(ua->accountInfo(0, info), Status::Success);
    EXPECT_EQ(info.status, 100) << "In Progress before any answer";
    EXPECT_EQ(ua->goAwayAccount(0), Status::InvalidOperation) << "no client yet";
    // Adding the same account again succeeds and reuses slot 0, leaving one account.
    EXPECT_EQ(ua->addAccount(quiet, true, &id), Status::Success) << "slot 0 again";
    EXPECT_EQ(ua->accountCount(), 1);
    // No callback ran: nothing was sent and no state reported.
    EXPECT_TRUE(rig.recorder.events().isEmpty());
}

// applyMessageData puts User-Agent and QUser-Agent before the caller's headers only when userAgent
// is set; with it empty only X-Extra and Content-Type appear.
TEST(Registration, MessageDataAddsTheClientHeadersOnlyWithAUserAgent) {
    const struct {
        QByteArray userAgent;
        QList<QByteArray> expected;
    } cases[] = {
        {"", {"X-Extra", "Content-Type"}},
        {"Dialer/1", {"User-Agent", "QUser-Agent", "X-Extra", "Content-Type"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userAgent.constData());
        // Created and destroyed per case, since init takes the config once.
        ASSERT_EQ(UserAgent::create(), Status::Success);
        UaConfig config;
        config.userAgent = c.userAgent;
        config.quserAgent = kQUserAgent;
        ASSERT_EQ(UserAgent::instance()->init(config), Status::Success);
        auto request = SipMessage::createRequest("INFO", "sip:100@127.0.0.1");
        MessageData data{{{"X-Extra", "1"}}, "application/dtmf-relay", "Signal=1"};
        ASSERT_EQ(UserAgent::instance()->applyMessageData(*request, &data), Status::Success);
        QList<QByteArray> names;
        // The name is the text before the first ':'; the request line gives "INFO sip", which the
        // filter drops, so only header names are compared in order.
        for (const QByteArray& line : request->print().split('\n')) {
            const QByteArray name = line.left(line.indexOf(':'));
            if (QList<QByteArray>{"User-Agent", "QUser-Agent", "X-Extra", "Content-Type"}.contains(
                    name))
                names.append(name);
        }
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(request->body(), "Signal=1");
        UserAgent::destroy();
    }
}
