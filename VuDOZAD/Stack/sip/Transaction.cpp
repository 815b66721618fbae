// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Transaction.h"

#include "VuDOZAD/Stack/sip/Endpoint.h"

#include <algorithm>
#include <string_view>

namespace stack {

Transaction::Transaction(Endpoint& endpoint, bool client, std::unique_ptr<SipMessage> request)
    : endpoint_(endpoint), client_(client), request_(std::move(request)),
      key_(makeKey(client, *request_)), state_(client ? State::Calling : State::Trying) {}

Transaction::~Transaction() {
    // Pending timers are cancelled so that no scheduled callback runs with a dangling `this`.
    for (int slot = 0; slot < SlotCount; ++slot)
        stopTimer(TimerSlot(slot));
}

QByteArray Transaction::makeKey(bool client, const SipMessage& message) {
    QByteArray key;
    writeKey(client, message, key);
    return key;
}

bool Transaction::writeKey(bool client, const SipMessage& message, QByteArray& out) {
    const QByteArrayView branch = message.viaBranchView();
    // Compared inline: Qt's prefix test is a call on the path of every datagram.
    if (!std::string_view(branch.data(), size_t(branch.size())).starts_with("z9hG4bK")) {
        // Branches without the cookie get an empty key and false, so they never match a stored
        // transaction.
        out.truncate(0);
        return false;
    }
    QByteArrayView method = message.cseqMethodView();
    if (method == "ACK")
        method = "INVITE";
    // Sized once and filled in place: the buffer's storage is reused from the last key.
    out.resize(2 + branch.size() + 1 + method.size());
    char* at = out.data();
    *at++ = client ? 'c' : 's';
    *at++ = '|';
    at = std::copy(branch.begin(), branch.end(), at);
    *at++ = '|';
    std::copy(method.begin(), method.end(), at);
    return true;
}

void Transaction::startTimer(TimerSlot slot, qint64 ms, std::function<void()> onFire,
                             qint64 slackMs) {
    // Each slot holds at most one pending timer.
    stopTimer(slot);
    timers_[slot] = endpoint_.timers().schedule(
        ms,
        [this, slot, onFire = std::move(onFire)] {
            // The slot is cleared before onFire runs, so a later stopTimer never cancels the spent
            // id and onFire may restart the same slot. onFire runs inside the same HandlerScope
            // that terminate() uses around its handler.
            timers_[slot] = TimerHeap::NoTimer;
            HandlerScope scope(*this);
            onFire();
        },
        slackMs);
}

void Transaction::stopTimer(TimerSlot slot) {
    if (timers_[slot] != TimerHeap::NoTimer)
        endpoint_.timers().cancel(timers_[slot]);
    timers_[slot] = TimerHeap::NoTimer;
}

const TransactionTimers& Transaction::timerConfig() const {
    return endpoint_.timerConfig();
}

void Transaction::terminate(int statusCode) {
    // Setting the state first makes a second or re-entrant call, for example from the handler
    // itself, a no-op.
    if (state_ == State::Terminated)
        return;
    state_ = State::Terminated;
    for (int slot = 0; slot < SlotCount; ++slot)
        stopTimer(TimerSlot(slot));
    endpoint_.forget(*this);
    if (terminated_) {
        HandlerScope scope(*this);
        // The handler is moved into a local before it is called, so it runs at most once.
        const TerminatedHandler handler = std::move(terminated_);
        handler(*this, statusCode);
    }
    Deferrable::destroy(this);
}

} // namespace stack
