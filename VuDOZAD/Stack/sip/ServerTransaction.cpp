// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/ServerTransaction.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Endpoint.h"

namespace stack {

ServerTransaction::ServerTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request)
    : Transaction(endpoint, false, std::move(request)) {}

int ServerTransaction::respond(std::unique_ptr<SipMessage> response) {
    if (!response || response->isRequest())
        return Status::InvalidArgument;
    // A transaction in Completed, Confirmed or Terminated takes no further response.
    if (state() == State::Completed || state() == State::Confirmed || state() == State::Terminated)
        return Status::InvalidOperation;
    HandlerScope scope(*this);
    TxData printed{response->print(), false};
    // Checked before anything is stored, so an oversized response leaves the previous one for
    // resend.
    if (printed.bytes.size() > Transport::kMaxDatagram)
        return Status::MessageTooLong;
    HostPort destination;
    int status = endpoint_.responseDestination(*response, destination);
    if (status != Status::Success)
        return status;
    // Stored before sending, so resend replays exactly these bytes to this destination.
    last_ = std::move(printed);
    destination_ = destination;
    lastStatus_ = response->statusCode();
    status = endpoint_.transmit(last_, destination_);
    if (status != Status::Success) {
        terminate(503);
        return status;
    }
    // The subclass advances the state from the code; after a final response the transaction may be
    // freed, so only the return follows.
    onResponseSent(lastStatus_);
    return Status::Success;
}

void ServerTransaction::resend() {
    // Empty until respond has stored a response, so an earlier retransmission sends nothing.
    if (last_.bytes.isEmpty())
        return;
    if (endpoint_.transmit(last_, destination_) != Status::Success)
        terminate(503);
}

} // namespace stack
