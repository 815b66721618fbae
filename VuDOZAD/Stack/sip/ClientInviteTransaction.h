// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 3261 INVITE client transaction: Timer A from T1 doubling, Timer B = 64*T1, Timer D on
// UDP, and the ACK for a non-2xx final response (same branch) sent by the transaction itself.
// A 2xx ends it at once (its ACK belongs to the dialog). Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/ClientTransaction.h"

namespace stack {

class ClientInviteTransaction : public ClientTransaction {
public:
    ClientInviteTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request, TxData printed,
                            HostPort destination);

    void start() override;
    void onResponse(const SipMessage& response) override;

private:
    void retransmit(qint64 interval);
    void sendAck(const SipMessage& response);

    TxData ack_;
};

} // namespace stack
