// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/ClientNonInviteTransaction.h"

#include <algorithm>

namespace stack {

ClientNonInviteTransaction::ClientNonInviteTransaction(Endpoint& endpoint,
                                                       std::unique_ptr<SipMessage> request,
                                                       TxData printed, HostPort destination)
    : ClientTransaction(endpoint, std::move(request), std::move(printed), std::move(destination)) {}

void ClientNonInviteTransaction::start() {
    setState(State::Trying);
    const qint64 t1 = timerConfig().t1;
    startTimer(Retransmit, t1, [this, t1] { retransmit(std::min(2 * t1, timerConfig().t2)); });
    startTimer(Timeout, 64 * t1, [this] { fail(408); });
    send();
}

void ClientNonInviteTransaction::retransmit(qint64 interval) {
    if (state() != State::Trying && state() != State::Proceeding)
        return;
    send();
    const qint64 next =
        state() == State::Proceeding ? timerConfig().t2 : std::min(2 * interval, timerConfig().t2);
    startTimer(Retransmit, interval, [this, next] { retransmit(next); });
}

void ClientNonInviteTransaction::onResponse(const SipMessage& response) {
    if (state() != State::Trying && state() != State::Proceeding)
        return; // a retransmitted final is absorbed in Completed
    const int code = response.statusCode();
    if (code < 200) {
        if (state() == State::Trying) {
            setState(State::Proceeding);
            startTimer(Retransmit, timerConfig().t2, [this] { retransmit(timerConfig().t2); });
        }
        deliver(response);
        return;
    }
    stopTimer(Retransmit);
    stopTimer(Timeout);
    setState(State::Completed);
    // Timer K only absorbs retransmitted finals: it ends the transaction at the first wake-up
    // after T4 (a registration refresh, a datagram) and wakes the stack on its own only after
    // another 64*T1, so an idle registered stack does not wake just for it.
    startTimer(
        Linger, timerConfig().t4, [this] { terminate(lastStatus()); }, 64 * timerConfig().t1);
    deliver(response);
}

} // namespace stack
