// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's view of the SIP and media stack: the user agent's lifecycle, the one account
// and the bridge ports of the tones. UserAgentStack is the real one; call-side tests put a
// fake behind it. Called on the engine thread, and on the stack worker inside callbacks.
#pragma once

#include "VuDOZAD/Stack/media/MediaConfig.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/sip/TransportConfig.h"
#include "VuDOZAD/Stack/ua/AccountConfig.h"
#include "VuDOZAD/Stack/ua/AccountInfo.h"
#include "VuDOZAD/Stack/ua/UaConfig.h"

#include <atomic>

namespace stack {
class MediaPort;
struct CallInfo;
struct MessageData;
} // namespace stack

class EngineStack {
public:
    virtual ~EngineStack() = default;

    virtual int create() = 0;
    virtual int init(const stack::UaConfig& ua, const stack::MediaConfig& media) = 0;
    virtual int createUdpTransport(const stack::TransportConfig& config) = 0;
    virtual int createMediaTransports(const stack::RtpTransportConfig& config) = 0;
    virtual int setCodecPriority(const QByteArray& codecId, unsigned priority) = 0;
    virtual int start() = 0;
    virtual int destroy() = 0;
    // Into the running stack's copy of the user-agent configuration.
    virtual void setQUserAgent(const QByteArray& value) = 0;

    // `id` is written before any registration result can be reported.
    virtual int addAccount(const stack::AccountConfig& config, bool isDefault,
                           std::atomic<int>& id) = 0;
    virtual int accountInfo(int id, stack::AccountInfo& info) = 0;
    virtual bool isAccountValid(int id) = 0;
    virtual int deleteAccount(int id, int goaway) = 0;
    virtual int clearAccount(int id) = 0;

    // Bridge ports (not owned; removed before they are freed).
    virtual int addPort(stack::MediaPort* port, int* slot) = 0;
    virtual int removePort(int slot) = 0;

    // The one call slot. makeCall writes `callId` before the INVITE leaves.
    virtual int makeCall(int accId, const QByteArray& dest, std::atomic<int>& callId) = 0;
    virtual int hangupCall(int id, int code) = 0;
    virtual void hangupAllCalls() = 0;
    virtual int answerCall(int id, int code) = 0;
    virtual int callInfo(int id, stack::CallInfo& info) = 0;
    virtual int sendCallRequest(int id, const QByteArray& method,
                                const stack::MessageData& data) = 0;
    // Bridge connections and levels (slot 0 is the sound device).
    virtual int connect(int source, int sink) = 0;
    virtual int disconnect(int source, int sink) = 0;
    virtual int adjustRxLevel(int slot, float level) = 0;
    virtual int adjustTxLevel(int slot, float level) = 0;
};
