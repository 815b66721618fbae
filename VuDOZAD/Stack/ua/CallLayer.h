// SPDX-License-Identifier: GPL-3.0-or-later
// The call layer: one call slot, its INVITE session and media channel, the incoming-INVITE
// module, and the reports to the user agent's call callbacks. Owned by the UserAgent; every
// operation takes the stack lock (engine thread), the module runs on the stack worker.
#pragma once

#include "VuDOZAD/Stack/sip/AbandonedInvites.h"
#include "VuDOZAD/Stack/sip/Module.h"
#include "VuDOZAD/Stack/ua/CallInfo.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

namespace stack {

struct MessageData;

class CallLayer : public Module {
public:
    // Codec lock: offers of one codec after a multi-codec answer.
    static constexpr int kLockRetryMs = 200;
    static constexpr int kLockTries = 5;
    static constexpr int kLockAnswers = 5;

    explicit CallLayer(UserAgent& ua);
    ~CallLayer() override;

    int makeCall(int accId, const QByteArray& dest, unsigned options, void* userData,
                 const MessageData* msgData, int* callId);
    int hangupCall(int id, int code, const QByteArray& reason, const MessageData* msgData);
    void hangupAllCalls();
    int answerCall(int id, int code, const QByteArray& reason, const MessageData* msgData);
    int callInfo(int id, CallInfo& info) const;
    int sendCallRequest(int id, const QByteArray& method, const MessageData* msgData);
    int callCount() const { return session_ ? 1 : 0; }
    // The SDP of OPTIONS answers: our offer without the session-level "a=X-nat".
    QByteArray optionsSdp() const;

    const char* name() const override { return "mod-calls"; }
    int priority() const override { return UaLayer; }
    bool onRequest(IncomingMessage& incoming) override;
    bool onResponse(IncomingMessage& incoming) override;

private:
    InviteSession* newSession(Dialog dialog);
    InviteSession* sessionFor(int id) const; // null for an id outside the slots or no call
    void onState(const SipEvent& event);
    void onMediaUpdate(int status);
    void onIncomingInvite(IncomingMessage& incoming);
    void releaseSlot();
    // When the far end answered our offer with several codecs, offers the one in use alone.
    void checkCodecLock();
    void tryCodecLock();
    void stopCodecLock();
    QByteArray contactFor(const QByteArray& user) const;
    CallMedia* media() const;

    UserAgent& ua_;
    InviteSession* session_ = nullptr; // the one slot; busy while set
    int accId_ = -1;
    void* userData_ = nullptr;
    int lastStatus_ = 0;
    QByteArray lastStatusText_;
    qint64 startMs_ = 0;
    qint64 connectMs_ = 0;
    AbandonedInvites abandoned_;
    int lockAnswers_ = 0;       // multi-codec answers this call
    int lockTries_ = 0;         // attempts to send the current one-codec offer
    bool lockDeferred_ = false; // until CONFIRMED
    TimerHeap::TimerId lockTimer_ = TimerHeap::NoTimer;
};

} // namespace stack
