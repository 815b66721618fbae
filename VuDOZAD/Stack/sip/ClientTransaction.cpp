// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/ClientTransaction.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Endpoint.h"

namespace stack {

ClientTransaction::ClientTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request,
                                     TxData printed, HostPort destination)
    : Transaction(endpoint, true, std::move(request)), printed_(std::move(printed)),
      destination_(std::move(destination)) {}

// A final response (Completed) or the end of the transaction has already settled the outcome, so
// no time-out is armed then; otherwise the 408 comes through fail(), which delivers it only while
// no final answer was seen.
void ClientTransaction::setTimeout(qint64 ms) {
    if (state() == State::Completed || state() == State::Terminated)
        return;
    startTimer(Timeout, ms, [this] { fail(408); });
}

void ClientTransaction::abandon() {
    // Clearing the handler first means nothing reaches the owner, and terminate() is called
    // directly rather than fail(), so no 408 response is even built.
    handler_ = {};
    terminate(408);
}

void ClientTransaction::send() {
    // A failed transmit becomes a zero-delay timer instead of an immediate fail(), so the 503
    // reaches the handler from the timer run and not from inside start() or whoever called send().
    if (endpoint_.transmit(printed_, destination_) != Status::Success)
        startTimer(Timeout, 0, [this] { fail(503); });
}

void ClientTransaction::deliver(const SipMessage& response) {
    lastStatus_ = response.statusCode();
    if (!handler_)
        return;
    HandlerScope scope(*this);
    // The copy keeps the running function object alive if the handler calls setHandler() and
    // replaces handler_.
    const ResponseHandler handler = handler_; // may be replaced while it runs
    handler(*this, response);
}

void ClientTransaction::fail(int code) {
    if (state() == State::Terminated)
        return;
    // The scope lets a handler destroy this transaction inside deliver() while *this stays valid
    // for the terminate() that follows.
    HandlerScope scope(*this);
    if (state() != State::Completed) { // no second final answer
        if (const auto response = SipMessage::createResponse(request(), code))
            deliver(*response);
    }
    terminate(code);
}

} // namespace stack
