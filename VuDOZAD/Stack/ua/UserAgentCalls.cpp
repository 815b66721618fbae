// SPDX-License-Identifier: GPL-3.0-or-later
// UserAgent's call operations: the CallLayer it owns from init() to destroy().
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/ua/CallLayer.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

namespace stack {

// Pairs the CallLayer's creation at InitCalls with its teardown at DestroyCalls; the teardown does
// nothing when calls_ was never made.
UserAgent::Step UserAgent::callStep() {
    return {"calls", InitCalls,
            [](UserAgent& ua) {
                ua.calls_ = std::make_unique<CallLayer>(ua);
                return Status::Success;
            },
            DestroyCalls,
            [](UserAgent& ua) {
                if (!ua.calls_)
                    return;
                // Calls are hung up while the CallLayer still exists; only afterwards is it
                // destroyed, and from then on the methods below answer InvalidOperation or 0.
                ua.calls_->hangupAllCalls();
                ua.calls_.reset();
            }};
}

int UserAgent::makeCall(int accId, const QByteArray& dest, unsigned options, void* userData,
                        const MessageData* msgData, int* callId) {
    // Each method takes StackLock before touching calls_ and answers InvalidOperation when no
    // CallLayer exists.
    StackLock lock;
    return calls_ ? calls_->makeCall(accId, dest, options, userData, msgData, callId)
                  : Status::InvalidOperation;
}

int UserAgent::hangupCall(int id, int code, const QByteArray& reason, const MessageData* msgData) {
    StackLock lock;
    return calls_ ? calls_->hangupCall(id, code, reason, msgData) : Status::InvalidOperation;
}

// Returns nothing, so without a CallLayer the request is silently dropped.
void UserAgent::hangupAllCalls() {
    StackLock lock;
    if (calls_)
        calls_->hangupAllCalls();
}

int UserAgent::answerCall(int id, int code, const QByteArray& reason, const MessageData* msgData) {
    StackLock lock;
    return calls_ ? calls_->answerCall(id, code, reason, msgData) : Status::InvalidOperation;
}

int UserAgent::callInfo(int id, CallInfo& info) const {
    StackLock lock;
    return calls_ ? calls_->callInfo(id, info) : Status::InvalidOperation;
}

int UserAgent::sendCallRequest(int id, const QByteArray& method, const MessageData* msgData) {
    StackLock lock;
    return calls_ ? calls_->sendCallRequest(id, method, msgData) : Status::InvalidOperation;
}

int UserAgent::callCount() const {
    StackLock lock;
    // Counts as 0 calls when no CallLayer exists.
    return calls_ ? calls_->callCount() : 0;
}

} // namespace stack
