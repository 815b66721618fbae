// SPDX-License-Identifier: GPL-3.0-or-later
// What caused a call-state or redirect report: a timer, a transaction's state change, or a
// received message. Valid only during the callback it is passed to. Stack lock held.
#pragma once

namespace stack {

class SipMessage;

struct SipEvent {
    enum Type { Timer, TransactionState, RxMessage, TxMessage, User };
    Type type = User;
    const SipMessage* message = nullptr; // the message involved, when there is one
    int statusCode = 0;                  // the SIP status the event carries, 0 when none
};

} // namespace stack
