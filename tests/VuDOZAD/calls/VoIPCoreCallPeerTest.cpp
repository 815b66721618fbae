// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's call side on the real stack against SIPp through the scrambling relay: the
// engine registers at the server (127.a.b.1) and calls a SIPp at 127.a.b.3 (the "x@host" form,
// which goes without credentials). The sound device is the capture device, so the ringback is
// heard; delegate events never come on the main thread.
#include "CallDelegate.h"

#include "VuDOZAD/VoIPCore.h"

#include "CaptureSoundDevice.h"
#include "Platform/Foundation/Deployment.h"
#include "Signal.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/HostResolver.h"

#include "support/FakeAudioSession.h"
#include "support/SipDeployment.h"
#include "support/SipRegistrars.h"
#include "support/TempUserDefaults.h"
#include "support/WaitUntil.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Peer = SipRegistrars::Peer;

namespace {

class EngineCallRig {
public:
    EngineCallRig() {
        defaults->setValue("VuDOZAD/SIPBindAddress", "127.0.0.1");
        deployment = makeSipDeployment(dir.filePath("deployment.plist"), net.host(1), net.host(2));
        deploymentScope =
            std::make_unique<platform::ScopedShared<platform::Deployment>>(*deployment);
        // The ports are the bases themselves (no random offset), so a calling peer can be
        // pointed at the SIP port; both free now.
        sipPort = freePort(QHostAddress::LocalHost, ::Transport::Udp);
        defaults->setValue("KSIPPort", sipPort);
        defaults->setValue("KRTPPort", freePort(QHostAddress::LocalHost, ::Transport::Udp) & ~1);
        VoIPCore::Dependencies dependencies;
        dependencies.defaults = &defaults.defaults();
        dependencies.deployment = deployment.get();
        dependencies.audio = &audio;
        dependencies.random = [] { return quint32(0); };
        core = std::make_unique<VoIPCore>(std::move(dependencies));
        core->setVoipDelegate(&delegate);
    }
    ~EngineCallRig() {
        core->setVoipDelegate(nullptr);
        core.reset();
        callerRelay.reset();
        peers.stop();
    }

    // A registrar at the server (and `others` beside it); the engine logs in; then `scenario`
    // (its placeholders filled by `fills`) calls the engine from 127.a.b.3 through a relay of
    // its own.
    bool calledBy(const QString& scenario, const QList<std::pair<QString, QString>>& fills = {},
                  const QList<Peer>& others = {}) {
        if (!peers.start(QList<Peer>{SipRegistrars::finalCode(1, 6061, "200 OK", "Expires: 300")} +
                         others))
            return false;
        core->login("100", "pw");
        return delegate.waitFor("onLoginOK") && startCaller(scenario, fills);
    }
    // `scenario` calls the engine from 127.a.b.3 through a relay of its own.
    bool startCaller(const QString& scenario,
                     const QList<std::pair<QString, QString>>& fills = {}) {
        const quint16 port = freePort(QHostAddress::LocalHost, ::Transport::Udp);
        callerRelay = std::make_unique<ScramblingRelay>(
            QList<ScramblingRelay::Map>{
                {net.address(3, 6061), "127.0.0.1:" + QString::number(port)}},
            "127.0.0.1:" + QString::number(sipPort));
        if (!callerRelay->start())
            return false;
        caller = std::make_unique<SippProcess>(SippProcess::Options{
            SippProcess::scenarioPath(scenario),
            "127.0.0.1:" + QString::number(callerRelay->peerFacingPort(0)), "127.0.0.1", port, 1,
            20, QStringList{"-key", "relay_host", net.host(3), "-key", "relay_port", "6061"},
            fills});
        return caller->start();
    }

    // A registrar at the server and `scenario` at 127.a.b.3; then the engine logs in.
    bool loggedIn(const QString& scenario, const QStringList& keys = {}) {
        const QStringList callKeys =
            QStringList{"-key",       "relay_host",
                        net.host(3),  "-key",
                        "relay_port", "6061",
                        "-mp",        QString::number(freePortRun(QHostAddress::LocalHost, 4))} +
            keys;
        if (!peers.start({SipRegistrars::finalCode(1, 6061, "200 OK", "Expires: 300"),
                          Peer{3, 6061, scenario, callKeys}}))
            return false;
        core->login("100", "pw");
        return delegate.waitFor("onLoginOK");
    }
    QString callee() const { return "01380001111@" + net.address(3, 6061); }
    QStringList sent(const QString& method) const {
        QStringList out;
        for (const QString& request : peers.sentRequests())
            if (request.startsWith(method + ' '))
                out.append(request);
        return out;
    }
    // The same, each request once: the stack retransmits a request byte for byte until its
    // answer comes (T1 500 ms), and on a loaded machine the answer may come after that.
    QStringList requests(const QString& method) const {
        QStringList out;
        for (const QString& request : sent(method))
            if (!out.contains(request))
                out.append(request);
        return out;
    }

    SipTestNet net;
    QTemporaryDir dir;
    TempUserDefaults defaults;
    std::unique_ptr<platform::Deployment> deployment;
    std::unique_ptr<platform::ScopedShared<platform::Deployment>> deploymentScope;
    mediatest::CaptureDeviceFactory devices;
    platform::ScopedShared<stack::SoundDeviceFactory> useDevices{devices};
    FakeAudioSession audio;
    CallDelegate delegate;
    SipRegistrars peers{net};
    quint16 sipPort = 0;
    std::unique_ptr<ScramblingRelay> callerRelay;
    std::unique_ptr<SippProcess> caller;
    std::unique_ptr<VoIPCore> core;
};

// 20 ms frames of `played` in which 440 Hz and 480 Hz carry most of the energy.
int ringbackFrames(const std::vector<int16_t>& played) {
    int frames = 0;
    for (std::size_t at = 0; at + 160 <= played.size(); at += 160) {
        const int16_t* frame = played.data() + at;
        if (mediatest::rms(frame, 160) > 100 &&
            mediatest::goertzelShare(frame, 160, 440) + mediatest::goertzelShare(frame, 160, 480) >
                0.6)
            ++frames;
    }
    return frames;
}

TEST(VoIPCoreCallPeer, RingbackUntilAnsweredThenTheFarEndsReleaseReason) {
    EngineCallRig rig;
    ASSERT_TRUE(rig.loggedIn("invite-180-200-bye-reason.xml", {"-key", "reason", "533"}));
    rig.delegate.clear();
    rig.core->call(rig.callee());
    ASSERT_TRUE(rig.delegate.waitFor("onCallEnd 533"));
    EXPECT_EQ(rig.peers.wait(), (QList<int>{0, 0}));
    EXPECT_EQ(rig.delegate.callEvents(), (QStringList{"onCallRing", "onCallOK", "onCallEnd 533"}));
    for (QThread* thread : rig.delegate.threads())
        EXPECT_NE(thread, QThread::currentThread());
    ASSERT_NE(rig.devices.last(), nullptr);
    // 300 ms between the 180 and the 200: most of it is heard as ringback.
    EXPECT_GE(ringbackFrames(rig.devices.last()->played()), 8);
    EXPECT_EQ(rig.core->getCallState(), 0);
    const QString invite = rig.sent("INVITE").value(0);
    EXPECT_FALSE(invite.contains("Authorization"));
    // The offer as the engine's codec order makes it: origin and ports vary per call.
    QString body = invite.section("\r\n\r\n", 1);
    body.replace(QRegularExpression("o=- \\d+ \\d+ "), "o=- N N ")
        .replace(QRegularExpression("m=audio \\d+ "), "m=audio P ")
        .replace(QRegularExpression("a=rtcp:\\d+ "), "a=rtcp:P1 ");
    EXPECT_EQ(body, "v=0\r\n"
                    "o=- N N IN IP4 127.0.0.1\r\n"
                    "s=pjmedia\r\n"
                    "c=IN IP4 127.0.0.1\r\n"
                    "t=0 0\r\n"
                    "a=X-nat:0\r\n"
                    "m=audio P RTP/AVP 18 8 0 96\r\n"
                    "a=rtcp:P1 IN IP4 127.0.0.1\r\n"
                    "a=rtpmap:18 G729/8000\r\n"
                    "a=fmtp:18 annexb=no\r\n"
                    "a=rtpmap:8 PCMA/8000\r\n"
                    "a=rtpmap:0 PCMU/8000\r\n"
                    "a=sendrecv\r\n"
                    "a=rtpmap:96 telephone-event/8000\r\n"
                    "a=fmtp:96 0-15\r\n");
}

TEST(VoIPCoreCallPeer, EndCallBeforeAnyAnswerEndsAtOnceWithoutCancel) {
    EngineCallRig rig;
    ASSERT_TRUE(rig.loggedIn("invite-silent.xml"));
    rig.delegate.clear();
    rig.core->call(rig.callee());
    ASSERT_TRUE(waitUntil([&] { return !rig.sent("INVITE").isEmpty(); }));
    rig.core->endCall();
    ASSERT_TRUE(rig.delegate.waitFor("onCallEnd 0"));
    EXPECT_EQ(rig.peers.wait(), (QList<int>{0, 0}));
    EXPECT_TRUE(rig.sent("CANCEL").isEmpty());
    // One INVITE: the call ended before T1 would have sent it again.
    EXPECT_EQ(rig.sent("INVITE").size(), 1);
    EXPECT_EQ(rig.delegate.callEvents(), QStringList{"onCallEnd 0"});
}

// A new call while one is connected: the old call is hung up, the new one finds the one slot
// still taken (its end is reported at once), and the old call ends after its BYE unreported:
// its end is not the new call's. The far end answers the BYE a second late: an answer at once
// could free the slot before the new call on a loaded machine.
TEST(VoIPCoreCallPeer, CallWhileConnected) {
    EngineCallRig rig;
    ASSERT_TRUE(rig.loggedIn("invite-200-late-bye-answer.xml"));
    rig.delegate.clear();
    rig.core->call(rig.callee());
    ASSERT_TRUE(rig.delegate.waitFor("onCallOK")); // answered from CALLING: no onCallRing
    rig.core->call(rig.callee());
    ASSERT_TRUE(rig.delegate.waitFor("onCallEnd 0"));
    EXPECT_EQ(rig.peers.wait(), (QList<int>{0, 0}));
    EXPECT_EQ(rig.delegate.callEvents(), (QStringList{"onCallOK", "onCallEnd 0"}));
    EXPECT_EQ(rig.requests("INVITE").size(), 1);
    EXPECT_EQ(rig.requests("BYE").size(), 1);
    EXPECT_EQ(rig.core->getCallState(), 0);
}

// The far end answers without SDP: the call is connected, then ended at once by BYE.
TEST(VoIPCoreCallPeer, AnswerWithoutSdpEndsTheCallAtOnce) {
    EngineCallRig rig;
    ASSERT_TRUE(rig.loggedIn("invite-200-without-answer.xml"));
    rig.delegate.clear();
    rig.core->call(rig.callee());
    ASSERT_TRUE(rig.delegate.waitFor("onCallEnd 0"));
    EXPECT_EQ(rig.peers.wait(), (QList<int>{0, 0}));
    EXPECT_EQ(rig.delegate.callEvents(), (QStringList{"onCallOK", "onCallEnd 0"}));
    EXPECT_EQ(rig.requests("BYE").size(), 1);
    EXPECT_EQ(rig.core->getCallState(), 0);
}

// An incoming call while idle rings (180 without SDP) and tells who calls; the caller gives up.
TEST(VoIPCoreCallPeer, IncomingCallRingsUntilTheCallerCancels) {
    EngineCallRig rig;
    ASSERT_TRUE(rig.calledBy("uac-incoming-invite-cancel.xml"));
    ASSERT_TRUE(rig.delegate.waitFor("onCallEnd 0"));
    EXPECT_EQ(rig.caller->wait(), 0);
    EXPECT_EQ(rig.delegate.callEvents(), (QStringList{"onCallIn 01380001111", "onCallEnd 0"}));
    for (QThread* thread : rig.delegate.threads())
        EXPECT_NE(thread, QThread::currentThread());
    EXPECT_EQ(rig.core->getCallState(), 0);
}

// Answers "slow.test" with `address` once the test releases it; every other name is unknown.
class HeldResolver {
public:
    explicit HeldResolver(const QString& address)
        : previous_(
              stack::setHostResolver([this, address](const QByteArray& name, QByteArray& out) {
                  if (name != "slow.test")
                      return int(stack::Status::NotFound);
                  wasAsked_ = true;
                  asked_.release();
                  released_.tryAcquire(1, 20000);
                  out = address.toLatin1();
                  returned_.release();
                  return int(stack::Status::Success);
              })) {}
    ~HeldResolver() {
        release();
        if (wasAsked_)
            returned_.tryAcquire(1, 20000); // the look-up's thread is done with this object
        stack::setHostResolver(previous_);
    }
    bool waitAsked() { return asked_.tryAcquire(1, 15000); }
    bool hasReturned() const { return returned_.available() > 0; }
    void release() { released_.release(); }

private:
    std::atomic<bool> wasAsked_{false};
    QSemaphore asked_, released_, returned_;
    stack::HostResolver previous_;
};

// While the host of a dialled "x@host" is looked up (held here), the stack keeps working: an
// OPTIONS is answered before the look-up returns, and the call goes out after it.
TEST(VoIPCoreCallPeer, SlowLookUpOfADialledHostLeavesTheStackRunning) {
    EngineCallRig rig;
    HeldResolver resolver(rig.net.host(2));
    ASSERT_TRUE(rig.peers.start({SipRegistrars::finalCode(1, 6061, "200 OK", "Expires: 300"),
                                 Peer{2, 6061, "invite-silent.xml"}}));
    rig.core->login("100", "pw");
    ASSERT_TRUE(rig.delegate.waitFor("onLoginOK"));
    rig.core->call("01380001111@slow.test:6061");
    ASSERT_TRUE(resolver.waitAsked());
    ASSERT_TRUE(rig.startCaller("uac-options.xml"));
    EXPECT_EQ(rig.caller->wait(), 0);
    EXPECT_FALSE(resolver.hasReturned());
    resolver.release();
    waitUntil([&] { return !rig.sent("INVITE").isEmpty(); });
    EXPECT_EQ(rig.requests("INVITE").size(), 1);
    rig.core->endCall();
    EXPECT_TRUE(rig.delegate.waitFor("onCallEnd 0"));
}

// The same while a 301's target is looked up: the REGISTER goes to it afterwards.
TEST(VoIPCoreCallPeer, SlowLookUpOfARedirectTargetLeavesTheStackRunning) {
    EngineCallRig rig;
    HeldResolver resolver(rig.net.host(2));
    ASSERT_TRUE(rig.peers.start({SipRegistrars::finalCode(1, 6061, "301 Moved Permanently",
                                                          "Contact: <sip:slow.test:6061>"),
                                 SipRegistrars::finalCode(2, 6061, "200 OK", "Expires: 300")}));
    rig.core->login("100", "pw");
    ASSERT_TRUE(resolver.waitAsked());
    ASSERT_TRUE(rig.startCaller("uac-options.xml"));
    EXPECT_EQ(rig.caller->wait(), 0);
    EXPECT_FALSE(resolver.hasReturned());
    resolver.release();
    EXPECT_TRUE(rig.delegate.waitFor("onLoginOK"));
    EXPECT_EQ(rig.peers.sentRequestLines().filter("REGISTER").size(), 2);
}

// An incoming call that no screen shows rings when the user dials: the dial hangs it up (603)
// and its end is not reported, so the dialled call's screen sees no end until its own.
TEST(VoIPCoreCallPeer, DiallingOverARingingCallReportsOnlyTheDialledCallsEnd) {
    EngineCallRig rig;
    ASSERT_TRUE(rig.calledBy("uac-incoming-invite-final.xml", {{"CODE", "603"}},
                             {Peer{2, 6061, "invite-silent.xml"}}));
    ASSERT_TRUE(rig.delegate.waitFor("onCallIn 01380001111"));
    rig.core->call("01380001111@" + rig.net.address(2, 6061));
    waitUntil([&] { return !rig.sent("INVITE").isEmpty(); });
    ASSERT_EQ(rig.requests("INVITE").size(), 1);
    // The engine records the dialled call once the stack reports it sent, a moment after the
    // INVITE is on the wire.
    EXPECT_TRUE(waitUntil([&] { return rig.core->getCallState() == 1; }))
        << "call state " << rig.core->getCallState();
    EXPECT_EQ(rig.delegate.callEvents(), QStringList{"onCallIn 01380001111"});
    rig.core->endCall();
    ASSERT_TRUE(rig.delegate.waitFor("onCallEnd 0"));
    EXPECT_EQ(rig.caller->wait(), 0); // the 603, ACKed
    EXPECT_EQ(rig.peers.wait(), (QList<int>{0, 0}));
    EXPECT_EQ(rig.delegate.callEvents(), (QStringList{"onCallIn 01380001111", "onCallEnd 0"}));
    EXPECT_EQ(rig.core->getCallState(), 0);
}

// A caller that stops after the 180 and never cancels: at the ring limit the call is refused
// with 480, its end is reported, and the one call slot is free again.
TEST(VoIPCoreCallPeer, UnansweredIncomingCallEndsAtTheRingLimit) {
    EngineCallRig rig;
    rig.defaults->setValue("VuDOZAD/RingLimit", 1);
    ASSERT_TRUE(rig.calledBy("uac-incoming-invite-final.xml", {{"CODE", "480"}}));
    ASSERT_TRUE(rig.delegate.waitFor("onCallEnd 0"));
    EXPECT_EQ(rig.caller->wait(), 0);
    EXPECT_EQ(rig.delegate.callEvents(), (QStringList{"onCallIn 01380001111", "onCallEnd 0"}));
    EXPECT_EQ(rig.core->getCallState(), 0);
}

} // namespace
