// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/UserAgentStack.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/sip/HostResolver.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/ua/CallInfo.h"
#include "VuDOZAD/Stack/ua/MediaSubsystem.h"
#include "VuDOZAD/Stack/ua/MessageData.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

using stack::Status;
using stack::UserAgent;

namespace {

// Runs `work` on the user agent under the stack lock; InvalidOperation when none exists.
template <class Work> int withAgent(Work work) {
    stack::StackLock lock;
    UserAgent* ua = UserAgent::instance();
    return ua ? work(*ua) : Status::InvalidOperation;
}

} // namespace

int UserAgentStack::create() {
    return UserAgent::create();
}

int UserAgentStack::init(const stack::UaConfig& ua, const stack::MediaConfig& media) {
    UserAgent* agent = UserAgent::instance();
    return agent ? agent->init(ua, media) : Status::InvalidOperation;
}

int UserAgentStack::createUdpTransport(const stack::TransportConfig& config) {
    return withAgent([&](UserAgent& ua) { return ua.createUdpTransport(config); });
}

int UserAgentStack::createMediaTransports(const stack::RtpTransportConfig& config) {
    return withAgent([&](UserAgent& ua) { return ua.createMediaTransports(config); });
}

int UserAgentStack::setCodecPriority(const QByteArray& codecId, unsigned priority) {
    return withAgent([&](UserAgent& ua) {
        return ua.media() ? ua.codecManager().setCodecPriority(codecId.toStdString(), priority)
                          : Status::InvalidOperation;
    });
}

int UserAgentStack::start() {
    return withAgent([](UserAgent& ua) { return ua.start(); });
}

int UserAgentStack::destroy() {
    return UserAgent::destroy();
}

void UserAgentStack::setQUserAgent(const QByteArray& value) {
    withAgent([&](UserAgent& ua) {
        ua.setQUserAgent(value);
        return Status::Success;
    });
}

int UserAgentStack::addAccount(const stack::AccountConfig& config, bool isDefault,
                               std::atomic<int>& id) {
    // Where the REGISTER goes (the first route, else the registrar) is looked up first, so its
    // look-up under the lock answers from memory. The lock is held until `id` is stored: the first
    // REGISTER leaves inside addAccount, and its answer must find the engine's account id in place.
    stack::lookUpUriHost(config.proxy.isEmpty() ? config.regUri : config.proxy.first());
    return withAgent([&](UserAgent& ua) {
        int added = -1;
        const int status = ua.addAccount(config, isDefault, &added);
        id.store(added);
        return status;
    });
}

int UserAgentStack::accountInfo(int id, stack::AccountInfo& info) {
    return withAgent([&](UserAgent& ua) { return ua.accountInfo(id, info); });
}

bool UserAgentStack::isAccountValid(int id) {
    return withAgent([&](UserAgent& ua) { return ua.isAccountValid(id) ? 1 : 0; }) == 1;
}

int UserAgentStack::deleteAccount(int id, int goaway) {
    return withAgent([&](UserAgent& ua) { return ua.deleteAccount(id, goaway); });
}

int UserAgentStack::clearAccount(int id) {
    return withAgent([&](UserAgent& ua) { return ua.clearAccount(id); });
}

int UserAgentStack::addPort(stack::MediaPort* port, int* slot) {
    return withAgent([&](UserAgent& ua) {
        return ua.media() ? ua.conference().addPort(port, slot) : Status::InvalidOperation;
    });
}

int UserAgentStack::removePort(int slot) {
    return withAgent([&](UserAgent& ua) {
        return ua.media() ? ua.conference().removePort(slot) : Status::InvalidOperation;
    });
}

// The bridge's operations; InvalidOperation without media.
template <class Work> static int withBridge(Work work) {
    return withAgent([&](UserAgent& ua) {
        return ua.media() ? work(ua.conference()) : Status::InvalidOperation;
    });
}

int UserAgentStack::makeCall(int accId, const QByteArray& dest, std::atomic<int>& callId) {
    // A typed host ("x@host") is looked up first: the INVITE's look-up under the lock then
    // answers from memory, and the stack's timers run meanwhile.
    stack::lookUpUriHost(dest);
    return withAgent([&](UserAgent& ua) {
        // Under the lock the slot the call layer takes is known: the engine's place holds
        // it before the CALLING report comes.
        callId.store(ua.callCount() == 0 ? 0 : -1);
        int id = -1;
        const int status = ua.makeCall(accId, dest, 0, nullptr, nullptr, &id);
        callId.store(id);
        return status;
    });
}

int UserAgentStack::hangupCall(int id, int code) {
    return withAgent([&](UserAgent& ua) { return ua.hangupCall(id, code); });
}

void UserAgentStack::hangupAllCalls() {
    withAgent([](UserAgent& ua) {
        ua.hangupAllCalls();
        return Status::Success;
    });
}

int UserAgentStack::answerCall(int id, int code) {
    return withAgent([&](UserAgent& ua) { return ua.answerCall(id, code); });
}

int UserAgentStack::callInfo(int id, stack::CallInfo& info) {
    return withAgent([&](UserAgent& ua) { return ua.callInfo(id, info); });
}

int UserAgentStack::sendCallRequest(int id, const QByteArray& method,
                                    const stack::MessageData& data) {
    return withAgent([&](UserAgent& ua) { return ua.sendCallRequest(id, method, &data); });
}

int UserAgentStack::connect(int source, int sink) {
    return withBridge([&](stack::Conference& bridge) { return bridge.connect(source, sink); });
}

int UserAgentStack::disconnect(int source, int sink) {
    return withBridge([&](stack::Conference& bridge) { return bridge.disconnect(source, sink); });
}

int UserAgentStack::adjustRxLevel(int slot, float level) {
    return withBridge([&](stack::Conference& bridge) { return bridge.adjustRxLevel(slot, level); });
}

int UserAgentStack::adjustTxLevel(int slot, float level) {
    return withBridge([&](stack::Conference& bridge) { return bridge.adjustTxLevel(slot, level); });
}
