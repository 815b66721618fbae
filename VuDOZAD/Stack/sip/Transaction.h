// SPDX-License-Identifier: GPL-3.0-or-later
// Base of the four RFC 3261 transaction machines: key, state, timers and the end of life.
// A transaction belongs to its Endpoint, which frees it once it terminates (deferred while
// one of its handlers runs). Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/Deferrable.h"
#include "VuDOZAD/Stack/sip/SipMessage.h"
#include "VuDOZAD/Stack/sip/TimerHeap.h"
#include "VuDOZAD/Stack/sip/Transport.h"

#include <functional>
#include <memory>

namespace stack {

class Endpoint;

// Timer bases in milliseconds; tests shorten T1.
struct TransactionTimers {
    qint64 t1 = 500;
    qint64 t2 = 4000;
    qint64 t4 = 5000;
    qint64 td = 32000; // Timer D on UDP
};

class Transaction : public Deferrable {
public:
    enum class State { Calling, Trying, Proceeding, Completed, Confirmed, Terminated };
    // Told once, when the transaction ends; `statusCode` is its last status (408 time-out,
    // 503 transport error, or the final response).
    using TerminatedHandler = std::function<void(Transaction&, int statusCode)>;

    ~Transaction() override;

    const QByteArray& key() const { return key_; }
    State state() const { return state_; }
    bool isClient() const { return client_; }
    const SipMessage& request() const { return *request_; }
    void setTerminatedHandler(TerminatedHandler handler) { terminated_ = std::move(handler); }

    // Branch plus CSeq method (ACK matches its INVITE); empty for branches without the
    // RFC 3261 magic cookie, which never match.
    static QByteArray makeKey(bool client, const SipMessage& message);
    // The same key written over `out`, whose storage is reused: matching a received message
    // allocates nothing. False (and `out` empty) when there is none.
    static bool writeKey(bool client, const SipMessage& message, QByteArray& out);

protected:
    Transaction(Endpoint& endpoint, bool client, std::unique_ptr<SipMessage> request);

    enum TimerSlot { Retransmit, Timeout, Linger, SlotCount };
    // `slackMs`: how much later it may fire when nothing else wakes the stack (TimerHeap).
    void startTimer(TimerSlot slot, qint64 ms, std::function<void()> onFire, qint64 slackMs = 0);
    void stopTimer(TimerSlot slot);
    void setState(State state) { state_ = state; }
    const TransactionTimers& timerConfig() const;
    // Ends the transaction: timers stop, the endpoint forgets it, the handler is told.
    void terminate(int statusCode);

    Endpoint& endpoint_;

private:
    bool client_;
    std::unique_ptr<SipMessage> request_;
    QByteArray key_;
    State state_;
    TimerHeap::TimerId timers_[SlotCount] = {};
    TerminatedHandler terminated_;
};

} // namespace stack
