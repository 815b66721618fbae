// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's call side: placing, answering and ending the one call, the call state machine
// over the stack's reports, the ringback, DTMF by INFO, mute and speaker.
#include "VuDOZAD/VoIPCore.h"

#include "Platform/Foundation/Text.h"

#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "VuDOZAD/EngineStack.h"
#include "VuDOZAD/VoIPCoreSettings.h"
#include "VuDOZAD/VoIPDelegate.h"
#include "VuDOZAD/VoIPUtil.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/ToneGenerator.h"
#include "VuDOZAD/Stack/sip/SipEvent.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"
#include "VuDOZAD/Stack/sip/SipUri.h"
#include "VuDOZAD/Stack/ua/CallInfo.h"
#include "VuDOZAD/Stack/ua/MessageData.h"

#include <climits>

using namespace voipsettings;
using stack::InvState;
using stack::Status;

namespace {

// Names this engine as the sender in every error it reports through stack::reportError.
constexpr char kSender[] = "VoIPCore";
// Header read from a received message on a Disconnected report; its text becomes the release
// reason that onCallState parses and passes to onCallEnd.
constexpr char kReleaseReason[] = "QRelease-Reason";
// Conference slot the call's audio and the ringback are wired to in both directions (call) or one
// direction (ringback).
constexpr int kSoundDeviceSlot = 0;

// RFC 3261 user part: unreserved and user-unreserved characters stay, the rest is escaped.
bool keptInUser(unsigned char c) {
    // Callers pass the byte as unsigned char, so UTF-8 bytes of 0x80 and above reach isalnum in
    // range and, outside the listed ASCII, get escaped.
    return std::isalnum(c) || QByteArrayView("-_.!~*'()&=+$,;?/").contains(char(c));
}

// True for any byte below 0x20 or DEL; bytes of 0x80 and above are not counted as control.
bool hasControlCharacter(const QByteArray& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; });
}

// Percent-encodes every byte not kept, in two upper-case hex digits: '#' (0x23) gives "%23", and
// the UTF-8 bytes C3 A9 give "%C3%A9".
QByteArray escapeUser(const QByteArray& user) {
    QByteArray out;
    for (const char c : user) {
        if (keptInUser((unsigned char)c))
            out.append(c);
        else
            out.append('%').append(
                QByteArray::number((unsigned char)c, 16).rightJustified(2, '0').toUpper());
    }
    return out;
}

} // namespace

// Empty result for empty or control-bearing text. Without '@' the whole text is escaped and the
// server appended, so "12 3" with server "srv" gives "sip:12%203@srv"; with '@' only the part
// before the first '@' is escaped and the rest is copied as is.
QByteArray VoIPCore::callUri(const QString& number, const QString& server) {
    const QByteArray text = number.toUtf8();
    if (text.isEmpty() || hasControlCharacter(text))
        return {};
    const int at = text.indexOf('@');
    if (at < 0)
        return "sip:" + escapeUser(text) + '@' + server.toUtf8();
    return "sip:" + escapeUser(text.left(at)) + text.mid(at);
}

// Turns the header text into the integer handed to onCallEnd.
int VoIPCore::releaseReason(const QByteArray& value) {
    return platform::intValue(QString::fromLatin1(value));
}

// ---- commands ---------------------------------------------------------------------------

void VoIPCore::call(const QString& number) {
    // Each command captures its arguments by value and hands the work to its Sync counterpart
    // through perform.
    perform([this, number] { callSync(number); });
}

void VoIPCore::answerCall() {
    perform([this] { answerCallSync(); });
}

void VoIPCore::endCall() {
    perform([this] { endCallSync(); });
}

void VoIPCore::sendDTMF(const QString& text) {
    perform([this, text] { sendDTMFSync(text); });
}

void VoIPCore::setMute(bool mute) {
    perform([this, mute] { setMuteSync(mute); });
}

void VoIPCore::setSpeaker(bool speaker) {
    perform([this, speaker] { setSpeakerSync(speaker); });
}

void VoIPCore::callSync(const QString& dialled) {
    // Offline, the dial becomes a login with the stored texts and the number is dropped; the
    // caller must dial again once online.
    if (isOffline()) {
        const LoginTexts texts = loginTexts();
        login(texts.number, texts.plainPassword); // the call itself is not made
        return;
    }
    // Only one call is kept: any existing call is hung up before a new one is placed.
    stack_.hangupAllCalls();
    QString number = dialled;
    // Rewrites the number in place, e.g. "86" plus 11 digits becomes "0" plus those 11.
    VoIPUtil::checkCallNumber(number);
    const QByteArray dest = callUri(number, defaults_.stringForKey(kSIPServer));
    // An empty URI counts as InvalidUri without asking the stack to verify it.
    const int verified = dest.isEmpty() ? Status::InvalidUri : stack::verifySipUrl(dest);
    if (verified != Status::Success) {
        stack::reportError(kSender, QStringLiteral("Invalid URL"), verified);
        // Reason 0 tells the delegate the call ended before a session existed.
        reportCallEnd(0);
        return;
    }
    // makeCall may already have delivered a Disconnected report, which calls reportCallEnd;
    // comparing this count afterwards keeps the delegate from getting a second onCallEnd.
    const int endsBefore = callEndReports_.load();
    const int status = stack_.makeCall(accID.load(), dest, callID);
    if (status == Status::Success)
        return;
    callID.store(-1);
    stack::reportError(kSender, QStringLiteral("Error making call"), status);
    if (callEndReports_.load() == endsBefore)
        reportCallEnd(0); // no session, so no DISCONNECTED report told the delegate
}

void VoIPCore::answerCallSync() {
    // On failure the id is forgotten, but callState is left as it was.
    if (stack_.answerCall(callID.load(), 200) != Status::Success)
        callID.store(-1);
}

void VoIPCore::endCallSync() {
    // State is cleared before the hangup, and whether the Disconnected report then finds callID
    // still set or already -1, onCallState treats it as ours and reports the end.
    stopRing();
    audio_.setRouteOverride(platform::AudioSession::RouteOverride::None);
    callState.store(0);
    stack_.hangupCall(callID.load(), 0);
    callID.store(-1);
}

void VoIPCore::endCallSync(int id) {
    // Hangs up the given id only, leaving callID and callState untouched.
    stack_.hangupCall(id, 0);
}

void VoIPCore::sendDTMFSync(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // One key per INFO, and only a key: anything else would go out as a bogus signal.
    if (bytes.isEmpty() || !QByteArrayView("0123456789*#ABCD").contains(bytes.front()))
        return;
    stack::MessageData data;
    data.contentType = "application/dtmf-relay";
    // Only the first byte goes out: "59" sends "Signal=5\r\nDuration=160"; lower-case "a" or "x"
    // sends nothing.
    data.body = QByteArray("Signal=") + bytes.front() + "\r\nDuration=160";
    stack_.sendCallRequest(callID.load(), "INFO", data);
}

void VoIPCore::setMuteSync(bool mute) {
    // Sets the transmit level; outside states 5 and 6 adjustVolume ignores it and nothing is
    // remembered for later.
    adjustVolume(mute ? 0.0f : 1.0f, false);
}

void VoIPCore::setSpeakerSync(bool speaker) {
    audio_.setRouteOverride(speaker ? platform::AudioSession::RouteOverride::Speaker
                                    : platform::AudioSession::RouteOverride::None);
}

void VoIPCore::adjustVolume(float level, bool forPlay) {
    const int id = callID.load();
    const int state = callState.load();
    // States 5 and 6 are the only ones Connecting stores, so levels change only on a connected
    // call.
    if (id == -1 || (state != 5 && state != 6))
        return;
    stack::CallInfo info;
    if (stack_.callInfo(id, info) != Status::Success)
        return;
    // forPlay picks the receive level, otherwise the transmit level, on the call's conference
    // slot.
    if (forPlay)
        stack_.adjustRxLevel(info.confSlot, level);
    else
        stack_.adjustTxLevel(info.confSlot, level);
}

// ---- the stack's reports -------------------------------------------------------------------

bool VoIPCore::checkCallID(int id) const {
    // With no current call every id passes, so reports for a call not yet adopted are still
    // handled.
    const int current = callID.load();
    return current == -1 || current == id;
}

void VoIPCore::onCallStateReport(int id, const stack::SipEvent& event) {
    stack::CallInfo info;
    if (stack_.callInfo(id, info) != Status::Success)
        return;
    if (checkCallID(id)) {
        const stack::SipMessage* message = event.message;
        // Ringback starts only for a call we placed, on a 180 response without a body while no
        // media is active; a 180 carrying a body gets no local tone.
        if (info.state == InvState::Early) {
            if (message && !message->isRequest() && info.role == stack::CallInfo::Role::Uac &&
                message->statusCode() == 180 && message->body().isEmpty() &&
                info.mediaStatus == stack::CallMediaStatus::None)
                startRing(true);
        } else if (info.state == InvState::Disconnected) {
            stopRing();
            // The header value is copied into this local info only, to reach onCallState.
            if (event.type == stack::SipEvent::RxMessage && message &&
                message->hasHeader(kReleaseReason))
                info.releaseReason = message->header(kReleaseReason);
        }
    }
    // Null reports stop here, so onCallState's Null case only runs from onIncomingCall.
    if (info.state != InvState::Null)
        onCallState(id, info);
}

void VoIPCore::onCallState(int id, const stack::CallInfo& info) {
    if (id == -1)
        return;
    const int current = callID.load();
    const int state = callState.load();
    const bool ours = id == current;
    VoIPDelegate* delegate = voipDelegate_.load();
    // Transitions: 0 to 1 on Calling, 0 to 2 on Incoming, 1 to 4 and 2 to 3 on Early, 1/4 to 6 and
    // 2/3 to 5 on Connecting, anything to 0 on Disconnected; a report fitting none of these hangs
    // that call up.
    switch (info.state) {
    case InvState::Null:
        callState.store(0);
        return;
    case InvState::Calling:
        if (ours && state == 0) {
            callState.store(1);
            return;
        }
        break;
    case InvState::Incoming:
        // When idle the incoming id is adopted as the current call before the delegate hears of
        // it.
        if (state == 0) {
            callState.store(2);
            callID.store(id);
            if (delegate)
                delegate->onCallIn(getCallNumber(info));
            return;
        }
        break;
    case InvState::Early:
        // Repeated Early reports, such as a 183 after a 180, keep the state without a second
        // onCallRing.
        if (ours && (state == 3 || state == 4))
            return;
        if (ours && state == 2) {
            callState.store(3);
            return;
        }
        if (ours && state == 1) {
            callState.store(4);
            if (delegate)
                delegate->onCallRing();
            return;
        }
        break;
    case InvState::Connecting:
        if (ours && state >= 1 && state <= 4) {
            // The state is stored before adjustVolume, which acts only in states 5 and 6; both
            // levels are reset to 1, undoing an earlier mute.
            callState.store(state == 2 || state == 3 ? 5 : 6);
            adjustVolume(1.0f, true);
            adjustVolume(1.0f, false);
            if (delegate)
                delegate->onCallOK();
            return;
        }
        break;
    case InvState::Confirmed:
        return;
    case InvState::Disconnected:
        // A Disconnected report for some other call is ignored, not hung up.
        if (current == -1 || ours) {
            audio_.setRouteOverride(platform::AudioSession::RouteOverride::None);
            callState.store(0);
            callID.store(-1);
            reportCallEnd(releaseReason(info.releaseReason));
        }
        return;
    }
    endCallSync(id); // a report for a call that is not ours, or out of turn
}

void VoIPCore::onIncomingCall(int, int id, const stack::SipMessage&) {
    // Busy: any second call is refused with 486.
    if (callState.load() != 0) {
        stack_.answerCall(id, 486);
        return;
    }
    stack::CallInfo info;
    if (stack_.callInfo(id, info) == Status::Success)
        onCallState(id, info);
    stack_.answerCall(id, 180);
}

void VoIPCore::onCallMediaState(int id) {
    // The ringback stops before the lookup, so it stops even if the call info cannot be read.
    if (checkCallID(id))
        stopRing();
    stack::CallInfo info;
    if (stack_.callInfo(id, info) != Status::Success)
        return;
    // Active or RemoteHold media wires the call's slot to the sound device in both directions.
    if (info.mediaStatus == stack::CallMediaStatus::Active ||
        info.mediaStatus == stack::CallMediaStatus::RemoteHold) {
        stack_.connect(info.confSlot, kSoundDeviceSlot);
        stack_.connect(kSoundDeviceSlot, info.confSlot);
    }
}

QString VoIPCore::getCallNumber(const stack::CallInfo& info) {
    stack::NameAddr party;
    if (stack::parseNameAddr(info.remoteInfo, party) &&
        (party.scheme == "sip" || party.scheme == "sips"))
        return QString::fromUtf8(party.user);
    // The key doubles as the text used when no translation exists.
    const QString key = QStringLiteral("Unknown number");
    return platform::Bundle::main().localizedString(key, key);
}

// ---- ringback -------------------------------------------------------------------------------

void VoIPCore::startRing(bool start) {
    // exchange lets only the first start connect the slot; later starts while ringing do nothing.
    if (!start || ringing_.exchange(true))
        return;
    if (ringbackSlot_ != -1)
        stack_.connect(ringbackSlot_, kSoundDeviceSlot);
}

void VoIPCore::stopRing() {
    // Only a ringing tone is disconnected and rewound, so stopRing may be called any number of
    // times.
    if (!ringing_.exchange(false))
        return;
    if (ringbackSlot_ != -1)
        stack_.disconnect(ringbackSlot_, kSoundDeviceSlot);
    if (ringback_)
        ringback_->rewind(); // the next ringback starts with a whole tone
}

void VoIPCore::reportCallEnd(int reason) {
    // Counted before the delegate runs, so callSync's comparison already sees this report.
    ++callEndReports_;
    if (VoIPDelegate* delegate = voipDelegate_.load())
        delegate->onCallEnd(reason);
}
