// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's call side over a FakeStack: the call state machine as one table, the dialled
// texts, the failures that create no session, DTMF, mute, the ringback and the release reason.
#include "CallDelegate.h"
#include "FakeStack.h"

#include "VuDOZAD/VoIPCore.h"

#include "Platform/Foundation/Deployment.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/SipEvent.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include "support/ErrorRecorder.h"
#include "support/FakeAudioSession.h"
#include "support/RunOnThread.h"
#include "support/SipDeployment.h"
#include "support/TempUserDefaults.h"

#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

using stack::InvState;

namespace {

constexpr char kServer[] = "127.0.0.9:6061";
// The remote info that every report carries; its user part is the number the delegate sees, as in
// "onCallIn 01380001111".
constexpr char kCaller[] = "<sip:01380001111@127.0.0.9:6061>";

// Builds and parses a SIP response with fixed dialog headers. `extra` must end each header with
// CRLF. Content-Type is added only for a non-empty body, and Content-Length always counts the
// body: response(180) gives "SIP/2.0 180 X" with Content-Length: 0.
std::unique_ptr<stack::SipMessage> response(int code, const QByteArray& extra = {},
                                            const QByteArray& body = {}) {
    const QByteArray text =
        "SIP/2.0 " + QByteArray::number(code) +
        " X\r\nVia: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK1\r\n"
        "From: <sip:100@127.0.0.9>;tag=1\r\nTo: <sip:2@127.0.0.9>;tag=2\r\n"
        "Call-ID: c\r\nCSeq: 1 INVITE\r\n" +
        extra + (body.isEmpty() ? QByteArray() : "Content-Type: application/sdp\r\n") +
        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return stack::SipMessage::parse(text.constData(), int(text.size()));
}

// True when any recorded error came from sender "VoIPCore" with exactly this title; errors from
// other senders never match.
bool reported(const ErrorRecorder& errors, const QString& title) {
    const QList<ErrorRecorder::Entry> entries = errors.entries();
    return std::any_of(entries.begin(), entries.end(), [&](const ErrorRecorder::Entry& e) {
        return e.sender == "VoIPCore" && e.title == title;
    });
}

// An engine over a FakeStack, logged in (user state 1), with a recording delegate.
class FakeStackRig {
public:
    // Leaves the engine logged in with a clean slate. settle() runs the queued login on the engine
    // thread before the registration state is reported, and the clears afterwards keep the login's
    // events and stack records out of every test's checks.
    FakeStackRig() {
        deployment = makeSipDeployment(dir.filePath("deployment.plist"), "127.0.0.9", "127.0.0.10");
        VoIPCore::Dependencies dependencies;
        dependencies.defaults = &defaults.defaults();
        dependencies.deployment = deployment.get();
        dependencies.audio = &audio;
        dependencies.stack = &stack;
        core = std::make_unique<VoIPCore>(std::move(dependencies));
        core->setVoipDelegate(&delegate);
        core->login("100", "pw");
        settle();
        core->onRegState(0); // the fake account's 200
        delegate.clear();
        stack.clearRecords();
    }
    // Detaches the delegate first, so nothing the engine reports while the members are torn down
    // reaches the recording delegate.
    ~FakeStackRig() { core->setVoipDelegate(nullptr); }

    // Returns once every command queued so far has run on the engine thread.
    void settle() {
        // An empty task on the engine thread can run only after everything queued before it, so
        // its return marks the queue as drained.
        runOnThread(core->coreThread(), [] {});
    }
    // Sets the call info that the FakeStack hands back, then delivers a state report for `id`. The
    // role comes from the member that reach() sets. Slot 7 is the slot that later records name, as
    // in "connect 7 0" or "rxLevel 7 1".
    void report(InvState state, int id, const stack::SipMessage* message = nullptr,
                stack::SipEvent::Type type = stack::SipEvent::RxMessage,
                stack::CallMediaStatus media = stack::CallMediaStatus::None) {
        stack::CallInfo info;
        info.state = state;
        info.role = role;
        info.remoteInfo = kCaller;
        info.confSlot = 7;
        info.mediaStatus = media;
        stack.setInfo(info);
        core->onCallStateReport(id, stack::SipEvent{type, message, 0});
    }
    // Brings the engine to `callState` with call 0 through the reports that lead there.
    void reach(int callState) {
        // States 1, 4 and 6 belong to outgoing calls, and 2, 3 and 5 to incoming ones; state 0
        // does nothing. For example, reach(6) dials (state 1), then reports Early (state 4), then
        // Connecting (state 6). reach(5) takes Incoming (state 2), then Early (state 3), then
        // Connecting (state 5).
        const bool outgoing = callState == 1 || callState == 4 || callState == 6;
        const bool incoming = callState == 2 || callState == 3 || callState == 5;
        // Set before any report, because report() copies the role into the info it gives the
        // stack.
        role = outgoing ? stack::CallInfo::Role::Uac : stack::CallInfo::Role::Uas;
        if (outgoing) {
            // From inside makeCall, reports the INVITE as sent, which is what records call 0 in
            // state 1.
            stack.onMakeCall = [this] {
                report(InvState::Calling, 0, nullptr, stack::SipEvent::TxMessage);
                return 0;
            };
            core->call("13800001111");
            settle();
        } else if (incoming) {
            report(InvState::Incoming, -1); // ignored: id -1
            // onIncomingCall takes the caller from the stack's info, so that info is set first.
            // The 100 response serves only as the message argument; its headers name other users.
            stack::CallInfo info;
            info.state = InvState::Incoming;
            info.role = role;
            info.remoteInfo = kCaller;
            stack.setInfo(info);
            core->onIncomingCall(0, 0, *response(100));
        }
        // Early is reported for states 3, 4, 5 and 6, and Connecting for 5 and 6 only.
        if (callState == 3 || callState == 4 || callState >= 5)
            report(InvState::Early, 0);
        if (callState >= 5)
            report(InvState::Connecting, 0);
        // A failed ASSERT here leaves only reach(); the calling test goes on and then fails at its
        // own checks.
        ASSERT_EQ(core->getCallState(), callState);
        // Clears what reaching the state produced, so a test sees only the effects of its own
        // step.
        stack.clearRecords();
        delegate.clear();
    }
    // Matches the FakeStack record "hangupCall <id> 0" exactly.
    bool hungUp(int id) const {
        return stack.records().contains(QStringLiteral("hangupCall %1 0").arg(id));
    }

    QTemporaryDir dir;
    TempUserDefaults defaults;
    std::unique_ptr<platform::Deployment> deployment;
    FakeAudioSession audio;
    FakeStack stack;
    CallDelegate delegate;
    std::unique_ptr<VoIPCore> core;
    // Stays Uac unless reach() picks Uas, so tests that skip reach() report as an outgoing call.
    stack::CallInfo::Role role = stack::CallInfo::Role::Uac;
};

// Each row uses a fresh rig, reaches `from` with call 0, then reports `report` for call 0 or for
// call 1. For example, Early from 1 for call 0 moves to 4 and rings. The same report for call 1
// leaves state 1 and hangs up call 1.
TEST(VoIPCoreCall, StateMachine) {
    const struct {
        InvState report;
        int from;  // callState before
        bool ours; // the report's id is callID (else another id)
        int to;    // callState after
        QString event;
        bool hangUp;
    } rows[] = {
        {InvState::Null, 4, true, 0, "", false},
        {InvState::Calling, 0, false, 0, "", true},
        {InvState::Calling, 4, true, 4, "", true},
        {InvState::Incoming, 0, false, 2, "onCallIn 01380001111", false},
        {InvState::Incoming, 6, false, 6, "", true},
        {InvState::Early, 3, true, 3, "", false},
        {InvState::Early, 4, true, 4, "", false},
        {InvState::Early, 2, true, 3, "", false},
        {InvState::Early, 1, true, 4, "onCallRing", false},
        {InvState::Early, 1, false, 1, "", true},
        {InvState::Connecting, 2, true, 5, "onCallOK", false},
        {InvState::Connecting, 3, true, 5, "onCallOK", false},
        {InvState::Connecting, 1, true, 6, "onCallOK", false},
        {InvState::Connecting, 4, true, 6, "onCallOK", false},
        {InvState::Connecting, 6, true, 6, "", true},
        {InvState::Connecting, 4, false, 4, "", true},
        {InvState::Confirmed, 6, false, 6, "", false},
        {InvState::Disconnected, 6, true, 0, "onCallEnd 0", false},
        {InvState::Disconnected, 0, false, 0, "onCallEnd 0", false},
        {InvState::Disconnected, 6, false, 6, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << stack::invStateName(row.report) << " from " << row.from
                                        << (row.ours ? " ours" : " other"));
        FakeStackRig rig;
        rig.reach(row.from);
        // Call 0 is the id that reach() gave its call; 1 stands for any other session.
        const int id = row.ours ? 0 : 1;
        stack::CallInfo info;
        info.state = row.report;
        info.remoteInfo = kCaller;
        // Delivered through onCallState, not report(); settle() lets anything that the report
        // queued on the engine thread run before the checks.
        rig.core->onCallState(id, info);
        rig.settle();
        EXPECT_EQ(rig.core->getCallState(), row.to);
        EXPECT_EQ(rig.delegate.callEvents(),
                  row.event.isEmpty() ? QStringList() : QStringList{row.event});
        EXPECT_EQ(rig.hungUp(id), row.hangUp) << rig.stack.records().join(", ").toStdString();
    }
}

// The levels on slot 7 appear only once the call is answered: Connecting sets both levels to 1.
// After that, mute and unmute toggle only the transmit level.
TEST(VoIPCoreCall, AnsweredCallsStartUnmutedAndMuteOnlyWhileConnected) {
    FakeStackRig rig;
    rig.reach(4);
    rig.core->setMute(true); // before the answer: nothing
    rig.settle();
    // Moves the call from state 4 to state 6, which gives the first two records.
    rig.report(InvState::Connecting, 0);
    rig.core->setMute(true);
    rig.core->setMute(false);
    rig.settle();
    EXPECT_EQ(rig.stack.records(),
              (QStringList{"rxLevel 7 1", "txLevel 7 1", "txLevel 7 0", "txLevel 7 1"}));
}

// Every dial first hangs up all calls. A text the engine rejects then dials nothing, ends with
// "onCallEnd 0" and reports "Invalid URL". Bare numbers get a leading 0 at kServer, and a leading
// "86" gives the same target. Characters such as '#', ' ' and '?' in the user part are
// percent-encoded.
TEST(VoIPCoreCall, DialledTexts) {
    const struct {
        QString dialled;
        QString dest; // empty: "Invalid URL" and onCallEnd 0, nothing dialled
    } cases[] = {
        {"13800001111", QString("sip:013800001111@") + kServer},
        {"8613800001111", QString("sip:013800001111@") + kServer},
        {"0101234#5", QString("sip:0101234%235@") + kServer},
        {"alice@127.0.0.5:5060", "sip:alice@127.0.0.5:5060"},
        {"a b@127.0.0.5", "sip:a%20b@127.0.0.5"},
        {"123\r\nVia: x", ""},
        {"alice@[::1]:5060;transport=udp", "sip:alice@[::1]:5060;transport=udp"},
        {"alice@sip.example.test.", "sip:alice@sip.example.test."},
        {"what?@127.0.0.5", "sip:what%3F@127.0.0.5"},
        // Hostile hosts: each would put a broken or forged request line on the wire.
        {"1@h>, <sip:2@h2", ""},
        {"1@h h", ""},
        {"1@\"h\"", ""},
        {"1@h?Call-ID=x", ""},
        {"1@h<", ""},
        {"1@h,h2", ""},
        {"1@", ""},
        {"1@-h", ""},
        {"1@h..test", ""},
        {"1@h:50x", ""},
        {"1@h:0", ""},
        {"1@h:65536", ""},
        {"1@[::1", ""},
        {"1@::1", ""},
        {"1@h;tag", "sip:1@h;tag"},
        {"1@h;a=<b>", ""},
        {"1@a@b", ""},
        {"", ""},
        {QString(300, '1'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialled.toStdString());
        FakeStackRig rig;
        ErrorRecorder errors;
        rig.core->call(c.dialled);
        rig.settle();
        const QStringList records = rig.stack.records();
        // The hang-up comes first even for texts that are then rejected.
        EXPECT_EQ(records.value(0), "hangupAllCalls");
        if (c.dest.isEmpty()) {
            EXPECT_EQ(records.size(), 1);
            EXPECT_EQ(rig.delegate.callEvents(), QStringList{"onCallEnd 0"});
            EXPECT_TRUE(reported(errors, "Invalid URL"));
        } else {
            EXPECT_EQ(records.value(1), "makeCall " + c.dest);
            EXPECT_TRUE(rig.delegate.callEvents().isEmpty());
        }
    }
}

// Both failures must end the call exactly once. In the first, makeCall fails with no session. In
// the second, the stack first reports Calling and Disconnected and makeCall then still fails, so
// the Disconnected report and the failing status must not both report an end.
TEST(VoIPCoreCall, FailuresWithoutASessionEndTheCallOnce) {
    const struct {
        const char* name;
        bool sessionReported; // the stack reported DISCONNECTED inside makeCall
        QStringList events;
    } cases[] = {
        {"slot taken", false, {"onCallEnd 0"}},
        {"send failed after the session", true, {"onCallEnd 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStackRig rig;
        ErrorRecorder errors;
        // Runs inside makeCall; it captures the rig and the case by reference, which both outlive
        // the call.
        rig.stack.onMakeCall = [&] {
            if (c.sessionReported) {
                rig.report(InvState::Calling, 0, nullptr, stack::SipEvent::TxMessage);
                rig.report(InvState::Disconnected, 0, nullptr, stack::SipEvent::User);
            }
            return c.sessionReported ? stack::Status::NoTransport : stack::Status::TooMany;
        };
        rig.core->call("13800001111");
        rig.settle();
        EXPECT_EQ(rig.delegate.callEvents(), c.events);
        EXPECT_EQ(rig.core->getCallState(), 0);
        EXPECT_TRUE(reported(errors, "Error making call"));
    }
}

// A call while logged out dials nothing and leads to a login that is queued behind the call
// command, so a second settle is needed before isOffline() is checked.
TEST(VoIPCoreCall, OfflineCallLogsInAgainAndDialsNothing) {
    FakeStackRig rig;
    rig.core->logout();
    rig.settle();
    rig.stack.clearRecords();
    rig.core->call("13800001111");
    rig.settle();
    rig.settle(); // the queued login
    for (const QString& record : rig.stack.records())
        EXPECT_FALSE(record.startsWith("makeCall")) << record.toStdString();
    EXPECT_TRUE(rig.delegate.callEvents().isEmpty());
    EXPECT_FALSE(rig.core->isOffline());
}

// Only the first character is sent, as an INFO on call 0 with Duration=160: "#9" sends just '#'.
// An empty text, a character outside the accepted keys, or a newline sends nothing.
TEST(VoIPCoreCall, DtmfSendsOneKeyOrNothing) {
    const struct {
        QString text;
        QString sent; // empty: nothing
    } cases[] = {
        {"5", "INFO 0 application/dtmf-relay Signal=5\r\nDuration=160"},
        {"#9", "INFO 0 application/dtmf-relay Signal=#\r\nDuration=160"},
        {"D", "INFO 0 application/dtmf-relay Signal=D\r\nDuration=160"},
        {"", ""},
        {"x", ""},
        {"\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        FakeStackRig rig;
        rig.reach(6);
        rig.core->sendDTMF(c.text);
        rig.settle();
        EXPECT_EQ(rig.stack.records(), c.sent.isEmpty() ? QStringList() : QStringList{c.sent});
    }
}

// Ringback shows as the record "connect 1 0", and only a 180 without SDP and without active media
// produces it. When the media state is reported later, the ringback is undone with "disconnect 1
// 0". Slot 7 is joined both ways only when media is active.
TEST(VoIPCoreCall, RingbackOnlyForA180WithoutMediaUntilTheMediaComes) {
    const struct {
        const char* name;
        int code;
        QByteArray body;
        stack::CallMediaStatus media;
        bool rings;
    } cases[] = {
        {"180 without SDP", 180, {}, stack::CallMediaStatus::None, true},
        {"183 with SDP", 183, "v=0\r\n", stack::CallMediaStatus::Active, false},
        {"180 with SDP", 180, "v=0\r\n", stack::CallMediaStatus::Active, false},
        {"183 without SDP", 183, {}, stack::CallMediaStatus::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStackRig rig;
        rig.reach(1);
        const auto message = response(c.code, {}, c.body);
        rig.report(InvState::Early, 0, message.get(), stack::SipEvent::RxMessage, c.media);
        EXPECT_EQ(rig.stack.records().contains("connect 1 0"), c.rings);
        rig.stack.clearRecords();
        rig.core->onCallMediaState(0);
        QStringList expected;
        if (c.rings)
            expected << "disconnect 1 0";
        if (c.media == stack::CallMediaStatus::Active)
            expected << "connect 7 0"
                     << "connect 0 7";
        EXPECT_EQ(rig.stack.records(), expected);
    }
}

// endCall stops the ringback before hanging up and drops the state to 0 at once. The end reaches
// the delegate only with the later Disconnected report, which carries release reason 17.
TEST(VoIPCoreCall, EndCallStopsTheRingbackAndReportsTheEnd) {
    FakeStackRig rig;
    rig.reach(1);
    const auto ringing = response(180);
    rig.report(InvState::Early, 0, ringing.get());
    rig.stack.clearRecords();
    rig.core->endCall();
    rig.settle();
    EXPECT_EQ(rig.core->getCallState(), 0);
    EXPECT_EQ(rig.stack.records(), (QStringList{"disconnect 1 0", "hangupCall 0 0"}));
    const auto terminated = response(487, "QRelease-Reason: 17\r\n");
    rig.report(InvState::Disconnected, 0, terminated.get());
    EXPECT_EQ(rig.delegate.callEvents(), (QStringList{"onCallRing", "onCallEnd 17"}));
    EXPECT_EQ(rig.audio.requestedRoutes().last(), platform::AudioSession::RouteOverride::None);
}

// The reason is read only from a received message. The header name matches in any case, and
// leading spaces in the value are skipped. The leading digits are parsed, so " 42abc" gives 42 and
// "-7" gives -7. A value with no digits gives 0, and an overflowing value clamps to INT_MAX.
TEST(VoIPCoreCall, ReleaseReasonFromTheReceivedMessageOnly) {
    const struct {
        QByteArray header; // empty: none
        stack::SipEvent::Type type;
        int reason;
    } cases[] = {
        {"QRelease-Reason: 533", stack::SipEvent::RxMessage, 533},
        {"qrelease-reason:  42abc", stack::SipEvent::RxMessage, 42},
        {"QRelease-Reason: abc", stack::SipEvent::RxMessage, 0},
        {"QRelease-Reason: -7", stack::SipEvent::RxMessage, -7},
        {"QRelease-Reason: 99999999999", stack::SipEvent::RxMessage, INT_MAX},
        {"", stack::SipEvent::RxMessage, 0},
        {"QRelease-Reason: 533", stack::SipEvent::TxMessage, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        FakeStackRig rig;
        rig.reach(6);
        const auto bye = response(200, c.header.isEmpty() ? QByteArray() : c.header + "\r\n");
        rig.report(InvState::Disconnected, 0, bye.get(), c.type);
        EXPECT_EQ(rig.delegate.callEvents(), QStringList{"onCallEnd " + QString::number(c.reason)});
    }
}

// Returns the user part of a sip URI, ignoring the display name and parameters. A tel URI or
// unparsable text yields "Unknown number".
TEST(VoIPCoreCall, CallerNumberOrUnknown) {
    const struct {
        QByteArray remote;
        QString number;
    } cases[] = {
        {"<sip:01380001111@127.0.0.9:6061>", "01380001111"},
        {"\"Bob\" <sip:8001@example.com>;tag=x", "8001"},
        {"<tel:+861380001111>", "Unknown number"},
        {"garbage <", "Unknown number"},
    };
    for (const auto& c : cases) {
        stack::CallInfo info;
        info.remoteInfo = c.remote;
        EXPECT_EQ(VoIPCore::getCallNumber(info), c.number) << c.remote.toStdString();
    }
}

// During a connected call, a new incoming call is answered 486 under the id given to
// onIncomingCall, and the delegate is told nothing.
TEST(VoIPCoreCall, SecondIncomingCallDuringACallIsRefused) {
    FakeStackRig rig;
    rig.reach(6);
    rig.core->onIncomingCall(0, 0, *response(100));
    EXPECT_EQ(rig.stack.records(), QStringList{"answerCall 0 486"});
    EXPECT_TRUE(rig.delegate.callEvents().isEmpty());
}

} // namespace
