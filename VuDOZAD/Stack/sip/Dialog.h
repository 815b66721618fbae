// SPDX-License-Identifier: GPL-3.0-or-later
// One SIP dialog of a call (RFC 3261 section 12): Call-ID and tags, the CSeq counters, the
// route set and the remote target, and the in-dialog requests built from them. Value type,
// used under the stack lock.
#pragma once

#include "VuDOZAD/Stack/sip/SipMessage.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <memory>

namespace stack {

class Dialog {
public:
    enum class Role { Uac, Uas };

    // Ours, before the INVITE leaves: From `localUri` with a new tag, To `remoteUri`, the
    // Request-URI `target`, our `contact`, and the first CSeq.
    static Dialog forUac(const QByteArray& localUri, const QByteArray& remoteUri,
                         const QByteArray& target, const QByteArray& contact,
                         const QByteArray& callId, const QByteArray& localTag, int firstCSeq);
    // Theirs: from a received INVITE; `localTag` goes on the To of our responses.
    static Dialog forUas(const SipMessage& invite, const QByteArray& contact,
                         const QByteArray& localTag);

    // A request in this dialog: From/To with tags, Call-ID, Route, Contact and the Request-URI
    // of the remote target. CSeq: `cseq`, or the local CSeq + 1 when -1.
    std::unique_ptr<SipMessage> createRequest(const QByteArray& method, int cseq = -1);
    // A 1xx with To tag or a 2xx to our INVITE: the remote tag, the route set (Record-Route,
    // reversed; fixed by the 2xx) and the remote target (Contact).
    void updateFromResponse(const SipMessage& response, bool confirm);
    // The dialog another fork's 2xx to our INVITE makes: this one with that response's remote
    // tag, route set and target.
    Dialog forkedBy(const SipMessage& response) const;
    // A target-refresh request or its 2xx: the remote target from its Contact.
    void refreshTarget(const SipMessage& message);

    bool matchesRequest(const SipMessage& request) const;   // Call-ID, their From tag, our To tag
    bool matchesResponse(const SipMessage& response) const; // Call-ID, our From tag
    // A request's CSeq against the last one seen; false for an older one.
    bool acceptRemoteCSeq(int cseq);

    Role role() const { return role_; }
    const QByteArray& callId() const { return callId_; }
    const QByteArray& localTag() const { return localTag_; }
    const QByteArray& remoteTag() const { return remoteTag_; }
    const QByteArray& localUri() const { return localUri_; }
    const QByteArray& remoteUri() const { return remoteUri_; }
    const QByteArray& localContact() const { return contact_; }
    const QByteArray& remoteTarget() const { return target_; }
    QByteArray remoteContact() const { return remoteContact_; }
    const QList<QByteArray>& routeSet() const { return routeSet_; }
    int localCSeq() const { return localCSeq_; }
    // After a request was re-sent with a higher CSeq outside createRequest() (credentials).
    void setLocalCSeq(int cseq) { localCSeq_ = std::max(localCSeq_, cseq); }
    bool isConfirmed() const { return confirmed_; }

private:
    Role role_ = Role::Uac;
    QByteArray callId_, localTag_, remoteTag_;
    QByteArray localUri_, remoteUri_; // name-addr without tag
    QByteArray contact_;              // ours, as a header value
    QByteArray target_;               // the remote target URI
    QByteArray remoteContact_;        // their Contact, as a header value
    QList<QByteArray> routeSet_;
    int localCSeq_ = 0;
    int remoteCSeq_ = -1;
    bool confirmed_ = false;
};

// The URI of a message's first Contact, empty when it has none.
QByteArray contactUri(const SipMessage& message);
// The From or To of a message as name-addr text without its tag.
QByteArray partyWithoutTag(const SipMessage& message, bool from);

} // namespace stack
