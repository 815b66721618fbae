// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/ServerInviteTransaction.h"

#include <algorithm>

namespace stack {

ServerInviteTransaction::ServerInviteTransaction(Endpoint& endpoint,
                                                 std::unique_ptr<SipMessage> request)
    : ServerTransaction(endpoint, std::move(request)) {}

void ServerInviteTransaction::start() {
    setState(State::Proceeding);
    respond(SipMessage::createResponse(request(), 100));
}

void ServerInviteTransaction::onRequest(const SipMessage& request) {
    // An ACK matters only in Completed, after a non-2xx final response; otherwise it is dropped.
    if (request.methodView() == "ACK") {
        if (state() != State::Completed)
            return;
        stopTimer(Retransmit);
        stopTimer(Timeout);
        setState(State::Confirmed);
        // Timer I: further ACK copies are absorbed for T4, then the transaction ends with the
        // status already sent.
        startTimer(Linger, timerConfig().t4, [this] { terminate(lastStatus()); });
        return;
    }
    // A retransmitted INVITE gets the last response sent again.
    if (state() == State::Proceeding || state() == State::Completed)
        resend();
}

void ServerInviteTransaction::onResponseSent(int code) {
    if (code < 200)
        return;
    if (code < 300) {
        terminate(code);
        return;
    }
    setState(State::Completed);
    const qint64 t1 = timerConfig().t1;
    // Timer G: with T1 500 and T2 4000, resends come after 500, 1000, 2000, 4000, 4000…
    startTimer(Retransmit, t1, [this, t1] { retransmitFinal(std::min(2 * t1, timerConfig().t2)); });
    startTimer(Timeout, 64 * t1, [this] { terminate(408); }); // Timer H: no ACK came
}

void ServerInviteTransaction::retransmitFinal(qint64 interval) {
    resend();
    // Stops rearming once an ACK moved the state to Confirmed or the transaction terminated.
    if (state() != State::Completed)
        return;
    startTimer(Retransmit, interval,
               [this, interval] { retransmitFinal(std::min(2 * interval, timerConfig().t2)); });
}

} // namespace stack
