// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/AbandonedInvites.h"

#include "VuDOZAD/Stack/sip/Dialog.h"
#include "VuDOZAD/Stack/sip/Endpoint.h"
#include "VuDOZAD/Stack/sip/InviteSession.h"

namespace stack {

AbandonedInvites::~AbandonedInvites() {
    for (const Entry& entry : entries_)
        endpoint_.timers().cancel(entry.timer);
}

void AbandonedInvites::remember(const SipMessage& invite) {
    entries_.push_back(Entry{invite.clone()});
    auto it = std::prev(entries_.end());
    it->timer = endpoint_.timers().schedule(64 * endpoint_.timerConfig().t1,
                                            [this, it] { entries_.erase(it); });
}

bool AbandonedInvites::onResponse(const SipMessage& response) {
    if (response.cseqMethod() != "INVITE")
        return false;
    for (Entry& entry : entries_) {
        const SipMessage& invite = *entry.invite;
        if (response.callId() != invite.callId() || response.fromTag() != invite.fromTag() ||
            response.cseq() != invite.cseq())
            continue;
        const int code = response.statusCode();
        if (code < 200) {
            if (!entry.cancelled) {
                entry.cancelled = true;
                if (auto cancel = InviteSession::createCancel(invite))
                    endpoint_.sendRequest(std::move(cancel), {});
            }
        } else if (code < 300) {
            hangUpAnswer(entry, response);
        } else {
            acknowledgeFailure(entry, response);
        }
        return true;
    }
    return false;
}

// RFC 3261 17.1.1.3, as the INVITE transaction would have done.
void AbandonedInvites::acknowledgeFailure(const Entry& entry, const SipMessage& response) {
    auto ack = InviteSession::createCancel(*entry.invite, "ACK");
    if (!ack)
        return;
    ack->removeHeaders("To");
    ack->addHeader("To", response.header("To"));
    endpoint_.sendStateless(*ack);
}

void AbandonedInvites::hangUpAnswer(Entry& entry, const SipMessage& response) {
    const SipMessage& invite = *entry.invite;
    Dialog dialog = Dialog::forUac(partyWithoutTag(invite, true), partyWithoutTag(invite, false),
                                   invite.requestUri(), invite.header("Contact"), invite.callId(),
                                   invite.fromTag(), invite.cseq() + 1);
    dialog.updateFromResponse(response, true);
    if (auto ack = dialog.createRequest("ACK", invite.cseq())) {
        ack->pushVia("SIP/2.0/UDP " + endpoint_.transport()->localAddress().toString() +
                     ";rport;branch=" + endpoint_.newBranch());
        ack->addHeader("Max-Forwards", "70");
        endpoint_.sendStateless(*ack);
    }
    if (entry.answered)
        return; // a retransmitted 2xx: its ACK again, one BYE only
    entry.answered = true;
    if (auto bye = dialog.createRequest("BYE"))
        endpoint_.sendRequest(std::move(bye), {});
}

} // namespace stack
