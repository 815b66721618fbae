// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/ClientInviteTransaction.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Endpoint.h"

#include <osipparser2/osip_parser.h>

namespace stack {

ClientInviteTransaction::ClientInviteTransaction(Endpoint& endpoint,
                                                 std::unique_ptr<SipMessage> request,
                                                 TxData printed, HostPort destination)
    : ClientTransaction(endpoint, std::move(request), std::move(printed), std::move(destination)) {}

void ClientInviteTransaction::start() {
    setState(State::Calling);
    startTimer(Retransmit, timerConfig().t1, [this] { retransmit(timerConfig().t1 * 2); });
    startTimer(Timeout, 64 * timerConfig().t1, [this] { fail(408); });
    send();
}

void ClientInviteTransaction::retransmit(qint64 interval) {
    if (state() != State::Calling)
        return;
    send();
    startTimer(Retransmit, interval, [this, interval] { retransmit(interval * 2); });
}

void ClientInviteTransaction::onResponse(const SipMessage& response) {
    const int code = response.statusCode();
    if (state() == State::Completed) {
        if (code >= 300)
            endpoint_.transmit(ack_, destination()); // the final came again: so does the ACK
        return;
    }
    if (state() != State::Calling && state() != State::Proceeding)
        return;
    if (code < 200) {
        if (state() == State::Calling) {
            stopTimer(Retransmit);
            stopTimer(Timeout); // Timer B runs in Calling only; setTimeout() may set a new one
        }
        setState(State::Proceeding);
        deliver(response);
        return;
    }
    stopTimer(Retransmit);
    stopTimer(Timeout);
    if (code < 300) {
        deliver(response);
        terminate(code);
        return;
    }
    sendAck(response);
    setState(State::Completed);
    startTimer(Linger, timerConfig().td, [this] { terminate(lastStatus()); });
    deliver(response);
}

// RFC 3261 17.1.1.3: Request-URI, Call-ID, From, CSeq number, top Via and Route of the
// INVITE; To of the response.
void ClientInviteTransaction::sendAck(const SipMessage& response) {
    auto ack = SipMessage::createRequest("ACK", request().requestUri());
    if (!ack)
        return;
    osip_message_t* in = request().osip();
    osip_message_t* out = ack->osip();
    osip_via_t* topVia = nullptr;
    osip_via_clone(static_cast<osip_via_t*>(osip_list_get(&in->vias, 0)), &topVia);
    osip_list_add(&out->vias, topVia, 0);
    osip_list_clone(&in->routes, &out->routes, (int (*)(void*, void**)) & osip_route_clone);
    osip_from_clone(in->from, &out->from);
    osip_to_clone(response.osip()->to, &out->to);
    osip_call_id_clone(in->call_id, &out->call_id);
    ack->touch();
    ack->addHeader("Max-Forwards", "70");
    ack->setCSeq(request().cseq(), "ACK");
    ack_ = TxData{ack->print(), false};
    endpoint_.transmit(ack_, destination());
}

} // namespace stack
