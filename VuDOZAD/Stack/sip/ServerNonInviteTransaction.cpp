// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/ServerNonInviteTransaction.h"

namespace stack {

ServerNonInviteTransaction::ServerNonInviteTransaction(Endpoint& endpoint,
                                                       std::unique_ptr<SipMessage> request)
    : ServerTransaction(endpoint, std::move(request)) {}

void ServerNonInviteTransaction::onRequest(const SipMessage&) {
    if (state() == State::Proceeding || state() == State::Completed)
        resend(); // in Trying the request is absorbed: nothing was answered yet
}

void ServerNonInviteTransaction::onResponseSent(int code) {
    if (code < 200) {
        // Once a provisional response has gone out, retransmitted requests get it resent.
        setState(State::Proceeding);
        return;
    }
    setState(State::Completed);
    // Stays Completed for 64*T1, answering request retransmissions with the final response, then
    // ends with that status.
    startTimer(Linger, 64 * timerConfig().t1, [this] { terminate(lastStatus()); });
}

} // namespace stack
