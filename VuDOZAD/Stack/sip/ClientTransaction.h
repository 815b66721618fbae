// SPDX-License-Identifier: GPL-3.0-or-later
// The part the INVITE and non-INVITE client transactions share: the printed request, its
// destination, the response handler and the time-out. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/Transaction.h"

namespace stack {

class ClientTransaction : public Transaction {
public:
    // Every provisional response and the one final response; a time-out arrives as 408 and
    // a transport error as 503, built from the request.
    using ResponseHandler = std::function<void(ClientTransaction&, const SipMessage& response)>;

    // An empty handler detaches the owner (its results are then dropped).
    void setHandler(ResponseHandler handler) { handler_ = std::move(handler); }
    // Ends the transaction with 408 after `ms` unless a final response came first; used with
    // 1 ms (giving up before any answer) and 64*T1 (after sending CANCEL).
    void setTimeout(qint64 ms);
    // Ends at once, detached, with nothing delivered and nothing sent again: a newer request
    // takes its place (a REGISTER before the previous one is answered).
    void abandon();
    const HostPort& destination() const { return destination_; }
    int lastStatus() const { return lastStatus_; }

    // For the endpoint: the first send, then each response matched to this transaction.
    virtual void start() = 0;
    virtual void onResponse(const SipMessage& response) = 0;

protected:
    ClientTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request, TxData printed,
                      HostPort destination);

    // Sends the printed request again (identical bytes); a transport error ends with 503.
    void send();
    void deliver(const SipMessage& response);
    // Delivers a response of `code` built from the request, then terminates.
    void fail(int code);

private:
    TxData printed_;
    HostPort destination_;
    ResponseHandler handler_;
    int lastStatus_ = 0;
};

} // namespace stack
