// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 3261 INVITE server transaction: 100 Trying at once, Timer G (T1 doubling up to T2) and
// Timer H = 64*T1 after a non-2xx final response, the ACK absorbed (Timer I = T4); a 2xx ends
// it (the dialog resends 2xx). Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/ServerTransaction.h"

namespace stack {

class ServerInviteTransaction : public ServerTransaction {
public:
    ServerInviteTransaction(Endpoint& endpoint, std::unique_ptr<SipMessage> request);

    // Sends 100 Trying; called by the endpoint right after creation.
    void start();
    void onRequest(const SipMessage& request) override;

protected:
    void onResponseSent(int code) override;

private:
    void retransmitFinal(qint64 interval);
};

} // namespace stack
