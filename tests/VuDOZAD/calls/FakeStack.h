// SPDX-License-Identifier: GPL-3.0-or-later
// An engine stack without network or audio: every operation succeeds and is recorded
// ("makeCall <dest>", "hangupCall <id> <code>", "answerCall <id> <code>", "connect <a> <b>",
// "txLevel <slot> <level>", "INFO <body>", ...); callInfo() answers with what the test set.
// A hook runs inside makeCall, where the real stack reports CALLING. Thread-safe.
#pragma once

#include "VuDOZAD/EngineStack.h"
#include "VuDOZAD/Stack/ua/CallInfo.h"

#include <QMutex>
#include <QStringList>
#include <functional>

class FakeStack : public EngineStack {
public:
    int create() override { return 0; }
    int init(const stack::UaConfig&, const stack::MediaConfig&) override { return 0; }
    int createUdpTransport(const stack::TransportConfig&) override { return 0; }
    int createMediaTransports(const stack::RtpTransportConfig&) override { return 0; }
    int setCodecPriority(const QByteArray&, unsigned) override { return 0; }
    int start() override { return 0; }
    int destroy() override { return 0; }
    void setQUserAgent(const QByteArray&) override {}
    int addAccount(const stack::AccountConfig&, bool, std::atomic<int>& id) override;
    int accountInfo(int id, stack::AccountInfo& info) override;
    bool isAccountValid(int id) override { return id == 0; }
    int deleteAccount(int, int) override { return 0; }
    int clearAccount(int) override { return 0; }
    int addPort(stack::MediaPort*, int* slot) override;
    int removePort(int) override { return 0; }

    int makeCall(int accId, const QByteArray& dest, std::atomic<int>& callId) override;
    int hangupCall(int id, int code) override;
    void hangupAllCalls() override { record("hangupAllCalls"); }
    int answerCall(int id, int code) override;
    int callInfo(int id, stack::CallInfo& info) override;
    int sendCallRequest(int id, const QByteArray& method, const stack::MessageData& data) override;
    int connect(int source, int sink) override;
    int disconnect(int source, int sink) override;
    int adjustRxLevel(int slot, float level) override;
    int adjustTxLevel(int slot, float level) override;

    // What callInfo() answers (its id is the one asked for).
    void setInfo(const stack::CallInfo& info);
    // Runs inside makeCall after the id is written; its result is makeCall's.
    std::function<int()> onMakeCall;
    QStringList records() const;
    void clearRecords();

private:
    void record(const QString& line);

    mutable QMutex mutex_;
    QStringList records_;
    stack::CallInfo info_;
    int nextSlot_ = 1;
};
