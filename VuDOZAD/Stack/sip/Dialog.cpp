// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Dialog.h"

#include "VuDOZAD/Stack/sip/UriText.h"

#include <algorithm>
#include <osipparser2/osip_parser.h>
#include <strings.h>

namespace stack {

namespace {

// Copies an osip-allocated string, reading null as empty, then frees it with osip_free.
QByteArray takeOsipString(char* text) {
    QByteArray out(text ? text : "");
    osip_free(text);
    return out;
}

} // namespace

QByteArray contactUri(const SipMessage& message) {
    osip_contact_t* contact = nullptr;
    // Only the first Contact counts; no Contact or no URL gives an empty result, which
    // refreshTarget() reads as "keep the old target".
    if (osip_message_get_contact(message.osip(), 0, &contact) < 0 || !contact || !contact->url)
        return {};
    return printUri(contact->url);
}

QByteArray partyWithoutTag(const SipMessage& message, bool from) {
    osip_from_t* party = from ? message.osip()->from : message.osip()->to;
    osip_from_t* copy = nullptr;
    // Works on a clone so the message's own From or To keeps its tag.
    if (!party || osip_from_clone(party, &copy) != OSIP_SUCCESS)
        return {};
    // Walks backwards so removing entry i does not shift entries still to be visited; every tag
    // parameter, in any letter case, is removed.
    for (int i = osip_list_size(&copy->gen_params) - 1; i >= 0; --i) {
        auto* param = static_cast<osip_generic_param_t*>(osip_list_get(&copy->gen_params, i));
        if (param->gname && strcasecmp(param->gname, "tag") == 0) {
            osip_list_remove(&copy->gen_params, i);
            osip_generic_param_free(param);
        }
    }
    char* text = nullptr;
    osip_from_to_str(copy, &text);
    const QByteArray printed = withUriPrinted(takeOsipString(text), copy->url);
    osip_from_free(copy);
    return printed;
}

Dialog Dialog::forUac(const QByteArray& localUri, const QByteArray& remoteUri,
                      const QByteArray& target, const QByteArray& contact, const QByteArray& callId,
                      const QByteArray& localTag, int firstCSeq) {
    Dialog d;
    d.role_ = Role::Uac;
    d.localUri_ = localUri;
    d.remoteUri_ = remoteUri;
    d.target_ = target;
    d.contact_ = contact;
    d.callId_ = callId;
    d.localTag_ = localTag;
    // Stored one below because createRequest() pre-increments: firstCSeq 1 gives localCSeq_ 0, and
    // the first request built with cseq -1 carries CSeq 1.
    d.localCSeq_ = firstCSeq - 1;
    return d;
}

Dialog Dialog::forUas(const SipMessage& invite, const QByteArray& contact,
                      const QByteArray& localTag) {
    Dialog d;
    d.role_ = Role::Uas;
    d.localUri_ = partyWithoutTag(invite, false);
    d.remoteUri_ = partyWithoutTag(invite, true);
    d.callId_ = invite.callId();
    d.localTag_ = localTag;
    d.remoteTag_ = invite.fromTag();
    d.contact_ = contact;
    d.target_ = contactUri(invite);
    d.remoteContact_ = invite.header("Contact");
    // The UAS keeps the received order; a UAC reverses it in updateFromResponse().
    d.routeSet_ = invite.headerValues("Record-Route"); // in order for the UAS
    // A later request with a lower CSeq than this INVITE's is then refused by acceptRemoteCSeq().
    d.remoteCSeq_ = invite.cseq();
    d.localCSeq_ = 0;
    // Confirmed at once, so updateFromResponse() never changes a UAS dialog.
    d.confirmed_ = true;
    return d;
}

std::unique_ptr<SipMessage> Dialog::createRequest(const QByteArray& method, int cseq) {
    auto request = SipMessage::createRequest(method, target_);
    if (!request)
        return nullptr;
    QByteArray to = remoteUri_;
    // Until the remote tag is known (the initial INVITE or its CANCEL) the To header carries no
    // tag.
    if (!remoteTag_.isEmpty())
        to += ";tag=" + remoteTag_;
    if (request->addHeader("From", localUri_ + ";tag=" + localTag_) != 0 ||
        request->addHeader("To", to) != 0 || request->addHeader("Call-ID", callId_) != 0)
        return nullptr;
    for (const QByteArray& route : routeSet_)
        request->addHeader("Route", route);
    // ACK, CANCEL and BYE go without Contact; for any other method a failed Contact header fails
    // the whole request.
    if (method != "ACK" && method != "CANCEL" && method != "BYE" &&
        request->addHeader("Contact", contact_) != 0)
        return nullptr;
    // An explicit cseq leaves the counter untouched, so one number can be reused (the INVITE's for
    // its ACK); -1 takes the next one.
    if (cseq < 0)
        cseq = ++localCSeq_;
    request->setCSeq(cseq, method);
    return request;
}

void Dialog::updateFromResponse(const SipMessage& response, bool confirm) {
    // After confirmation later responses cannot change tag, routes or target; another fork's
    // dialog comes from forkedBy() instead.
    if (confirmed_)
        return;
    remoteTag_ = response.toTag();
    QList<QByteArray> routes = response.headerValues("Record-Route");
    // A UAC's route set is Record-Route reversed: received P1, P2 gives routes P2, P1.
    std::reverse(routes.begin(), routes.end());
    routeSet_ = routes;
    refreshTarget(response);
    confirmed_ = confirm;
}

Dialog Dialog::forkedBy(const SipMessage& response) const {
    Dialog fork = *this;
    // Cleared on the copy only, so updateFromResponse() takes the fork's values instead of
    // returning early; this dialog stays as it was.
    fork.confirmed_ = false;
    fork.updateFromResponse(response, true);
    return fork;
}

void Dialog::refreshTarget(const SipMessage& message) {
    const QByteArray uri = contactUri(message);
    // A message without a usable Contact keeps the previous target.
    if (uri.isEmpty())
        return;
    target_ = uri;
    remoteContact_ = message.header("Contact");
}

bool Dialog::matchesRequest(const SipMessage& request) const {
    return request.callId() == callId_ && request.toTag() == localTag_ &&
           request.fromTag() == remoteTag_;
}

bool Dialog::matchesResponse(const SipMessage& response) const {
    return response.callId() == callId_ && response.fromTag() == localTag_;
}

bool Dialog::acceptRemoteCSeq(int cseq) {
    // -1 means none seen yet, so the first is taken; after 5, a 4 is refused while 5 or 6 is
    // accepted and stored.
    if (remoteCSeq_ >= 0 && cseq < remoteCSeq_)
        return false;
    remoteCSeq_ = cseq;
    return true;
}

} // namespace stack
