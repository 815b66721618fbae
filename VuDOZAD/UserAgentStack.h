// SPDX-License-Identifier: GPL-3.0-or-later
// EngineStack on the stack's shared stack::UserAgent. Engine thread and stack worker; every
// call takes the stack lock.
#pragma once

#include "VuDOZAD/EngineStack.h"

// Every method except create, init and destroy goes through withAgent, taking the stack lock and
// answering InvalidOperation when no UserAgent instance exists; init checks for the instance
// without the lock.
class UserAgentStack : public EngineStack {
public:
    int create() override;
    int init(const stack::UaConfig& ua, const stack::MediaConfig& media) override;
    int createUdpTransport(const stack::TransportConfig& config) override;
    int createMediaTransports(const stack::RtpTransportConfig& config) override;
    // The codec, port and bridge operations also answer InvalidOperation when the agent has no
    // media.
    int setCodecPriority(const QByteArray& codecId, unsigned priority) override;
    int start() override;
    int destroy() override;
    void setQUserAgent(const QByteArray& value) override;

    // Looks up the REGISTER's host before the lock, then stores the new id into `id` while the
    // lock is still held.
    int addAccount(const stack::AccountConfig& config, bool isDefault,
                   std::atomic<int>& id) override;
    int accountInfo(int id, stack::AccountInfo& info) override;
    // False when no agent exists.
    bool isAccountValid(int id) override;
    int deleteAccount(int id, int goaway) override;
    int clearAccount(int id) override;

    int addPort(stack::MediaPort* port, int* slot) override;
    int removePort(int slot) override;

    // Stores 0 or -1 into callId before makeCall and the real id afterwards, all under the lock.
    int makeCall(int accId, const QByteArray& dest, std::atomic<int>& callId) override;
    int hangupCall(int id, int code) override;
    void hangupAllCalls() override;
    int answerCall(int id, int code) override;
    int callInfo(int id, stack::CallInfo& info) override;
    int sendCallRequest(int id, const QByteArray& method, const stack::MessageData& data) override;
    int connect(int source, int sink) override;
    int disconnect(int source, int sink) override;
    int adjustRxLevel(int slot, float level) override;
    int adjustTxLevel(int slot, float level) override;
};
