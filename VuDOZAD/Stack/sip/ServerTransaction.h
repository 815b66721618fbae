// SPDX-License-Identifier: GPL-3.0-or-later
// The part the INVITE and non-INVITE server transactions share: sending responses to where
// the request's Via says and resending the last one. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/Transaction.h"

namespace stack {

class ServerTransaction : public Transaction {
public:
    // Sends `response` (built for this request) and advances the state. The transaction
    // may be freed when this returns after a final response: do not use it afterwards.
    int respond(std::unique_ptr<SipMessage> response);
    int lastStatus() const { return lastStatus_; }

    // For the endpoint: a request with this transaction's key arrived again (a retransmission,
    // or the ACK of an INVITE).
    virtual void onRequest(const SipMessage& request) = 0;

protected:
    ServerTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request);

    virtual void onResponseSent(int code) = 0;
    // Sends the last response again (identical bytes); a transport error ends with 503.
    void resend();

private:
    TxData last_;
    HostPort destination_;
    int lastStatus_ = 0;
};

} // namespace stack
