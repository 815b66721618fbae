// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 3261 non-INVITE server transaction: retransmitted requests get the last response
// again; Timer J = 64*T1 after the final response. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/ServerTransaction.h"

namespace stack {

class ServerNonInviteTransaction : public ServerTransaction {
public:
    ServerNonInviteTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request);

    void onRequest(const SipMessage& request) override;

protected:
    void onResponseSent(int code) override;
};

} // namespace stack
