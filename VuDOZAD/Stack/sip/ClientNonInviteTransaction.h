// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 3261 non-INVITE client transaction: Timer E from T1 doubling up to T2 (T2 once a
// provisional came), Timer F = 64*T1, Timer K = T4. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/ClientTransaction.h"

namespace stack {

class ClientNonInviteTransaction : public ClientTransaction {
public:
    ClientNonInviteTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request,
                               TxData printed, HostPort destination);

    void start() override;
    void onResponse(const SipMessage& response) override;

private:
    void retransmit(qint64 interval);
};

} // namespace stack
