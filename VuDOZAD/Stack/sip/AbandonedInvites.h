// SPDX-License-Identifier: GPL-3.0-or-later
// INVITEs given up before any answer (the 1 ms time-out of a hang-up), remembered for 64*T1
// so that a late answer does not leave a call up at the far end: a late 1xx gets a CANCEL
// (its 487 an ACK), a late 2xx an ACK and a BYE. Nothing is reported. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/SipMessage.h"
#include "VuDOZAD/Stack/sip/TimerHeap.h"

#include <list>
#include <memory>

namespace stack {

class Endpoint;

class AbandonedInvites {
public:
    explicit AbandonedInvites(Endpoint& endpoint) : endpoint_(endpoint) {}
    ~AbandonedInvites();
    AbandonedInvites(const AbandonedInvites&) = delete;
    AbandonedInvites& operator=(const AbandonedInvites&) = delete;

    // `invite` as it was sent (with its Via).
    void remember(const SipMessage& invite);
    // A response no transaction took; true when it answered a remembered INVITE.
    bool onResponse(const SipMessage& response);
    int count() const { return int(entries_.size()); }

private:
    struct Entry {
        std::unique_ptr<SipMessage> invite;
        TimerHeap::TimerId timer = TimerHeap::NoTimer;
        bool cancelled = false;
        bool answered = false; // a 2xx was ACKed and BYEd
    };
    void acknowledgeFailure(const Entry& entry, const SipMessage& response);
    void hangUpAnswer(Entry& entry, const SipMessage& response);

    Endpoint& endpoint_;
    std::list<Entry> entries_;
};

} // namespace stack
