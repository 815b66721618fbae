// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/InviteSession.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/ClientTransaction.h"
#include "VuDOZAD/Stack/sip/Endpoint.h"
#include "VuDOZAD/Stack/sip/ServerTransaction.h"
#include "VuDOZAD/Stack/sip/UriText.h"

#include <QRandomGenerator>
#include <osipparser2/osip_parser.h>

namespace stack {

namespace {

constexpr char kSdpType[] = "application/sdp";

bool hasSdp(const SipMessage& message) {
    return !message.body().isEmpty() &&
           message.contentType().trimmed().toLower().startsWith(kSdpType);
}

// A final response the transaction made up (time-out, transport error) has no To tag.
bool isLocalFailure(const SipMessage& response) {
    return response.toTag().isEmpty() &&
           (response.statusCode() == 408 || response.statusCode() == 503);
}

QByteArray standardText(int code) {
    if (code >= 200 && code < 300)
        return "Normal call clearing";
    const char* text = osip_message_get_reason(code);
    return text ? QByteArray(text) : QByteArray("Unknown");
}

} // namespace

const char* invStateName(InvState state) {
    switch (state) {
    case InvState::Null:
        return "NULL";
    case InvState::Calling:
        return "CALLING";
    case InvState::Incoming:
        return "INCOMING";
    case InvState::Early:
        return "EARLY";
    case InvState::Connecting:
        return "CONNECTING";
    case InvState::Confirmed:
        return "CONFIRMED";
    case InvState::Disconnected:
        return "DISCONNECTED";
    }
    return "?";
}

InviteSession::InviteSession(Endpoint& endpoint, Dialog dialog, Hooks hooks)
    : endpoint_(endpoint), dialog_(std::move(dialog)), hooks_(std::move(hooks)) {}

InviteSession::~InviteSession() {
    detachTransactions();
    stopAnswerRetransmit();
}

void InviteSession::detachTransactions() {
    release(uacInvite_);
    release(bye_);
    for (ClientTransaction* transaction : std::vector<ClientTransaction*>(requests_))
        release(transaction);
    requests_.clear();
    if (uasInvite_)
        uasInvite_->setTerminatedHandler({});
    uasInvite_ = nullptr;
}

void InviteSession::track(ClientTransaction* transaction) {
    requests_.push_back(transaction);
    transaction->setTerminatedHandler(
        [this](Transaction& done, int) { std::erase(requests_, &done); });
}

// Done with a client transaction: it may outlive this session, so it keeps no handler of ours.
void InviteSession::release(ClientTransaction*& transaction) {
    if (transaction) {
        transaction->setHandler({});
        transaction->setTerminatedHandler({});
    }
    transaction = nullptr;
}

void InviteSession::setCredentials(const QList<Credential>& credentials,
                                   const QList<HostPort>& allowed) {
    auth_.setCredentials(credentials);
    auth_.setAllowedDestinations(allowed);
}

void InviteSession::setState(InvState state, SipEvent event) {
    if (state == InvState::Disconnected && state_ == InvState::Disconnected)
        return;
    state_ = state;
    if (state == InvState::Disconnected) {
        stopAnswerRetransmit();
        if (cause_ == 0)
            setCause(event.statusCode ? event.statusCode : 500, {});
    }
    if (hooks_.stateChanged)
        hooks_.stateChanged(event);
}

void InviteSession::setCause(int code, const QByteArray& text) {
    cause_ = code;
    causeText_ = text.isEmpty() ? standardText(code) : text;
}

int InviteSession::addLocalOfferTo(SipMessage& message) {
    SdpSession offer;
    int status = hooks_.localSdp ? hooks_.localSdp(nullptr, &offer) : Status::InvalidOperation;
    if (status == Status::Success)
        status = negotiator_.sendLocalOffer(offer);
    if (status == Status::Success)
        message.setBody(kSdpType, QByteArray::fromStdString(offer.toString()));
    return status;
}

// ---- caller side -------------------------------------------------------------------------

int InviteSession::createInvite(std::unique_ptr<SipMessage>& out) {
    out = dialog_.createRequest("INVITE");
    if (!out)
        return Status::InvalidUri;
    endpoint_.capabilities().addHeaderTo(*out, Capabilities::Allow);
    endpoint_.capabilities().addHeaderTo(*out, Capabilities::Supported);
    return addLocalOfferTo(*out);
}

int InviteSession::sendInvite(std::unique_ptr<SipMessage> invite) {
    HandlerScope scope(*this);
    invite_ = invite->clone();
    ClientTransaction* created = nullptr;
    const int status = endpoint_.sendRequest(
        std::move(invite),
        [this](ClientTransaction& transaction, const SipMessage& response) {
            onInviteResponse(transaction, response);
        },
        &created);
    if (status != Status::Success) {
        negotiator_.cancelOffer();
        if (cause_ == 0)
            setCause(500, {});
        setState(InvState::Disconnected, SipEvent{SipEvent::User, nullptr, 500});
        return status;
    }
    uacInvite_ = created;
    created->setTerminatedHandler([this](Transaction&, int) { uacInvite_ = nullptr; });
    // The request as sent, with its Via, for CANCEL and ACK.
    invite_ = created->request().clone();
    gotProvisional_ = false;
    if (!callingReported_) {
        callingReported_ = true;
        setState(InvState::Calling, SipEvent{SipEvent::TxMessage, &created->request(), 0});
    } else {
        state_ = InvState::Calling;
    }
    return Status::Success;
}

void InviteSession::onInviteResponse(ClientTransaction& transaction, const SipMessage& response) {
    HandlerScope scope(*this);
    if (&transaction != uacInvite_ || state_ == InvState::Disconnected)
        return;
    const int code = response.statusCode();
    const SipEvent received{SipEvent::RxMessage, &response, code};
    noteRemoteAllow(response);
    if (code < 200) {
        gotProvisional_ = true;
        if (code == 100 || response.toTag().isEmpty())
            return;
        dialog_.updateFromResponse(response, false);
        setState(InvState::Early, received);
        if (state_ == InvState::Early && hasSdp(response))
            processRemoteSdp(response);
        return;
    }
    if (code < 300) {
        release(uacInvite_);
        dialog_.updateFromResponse(response, true);
        setState(InvState::Connecting, received);
        if (hasSdp(response) && negotiator_.state() == SdpNegotiator::State::LocalOffer)
            processRemoteSdp(response);
        acknowledge(dialog_, response);
        if (state_ != InvState::Connecting)
            return; // ended from inside the report
        const bool unfinished = negotiator_.state() != SdpNegotiator::State::Done;
        setState(InvState::Confirmed, received);
        if (state_ != InvState::Confirmed)
            return;
        if (cancelling_ || unfinished || negotiator_.activeLocal() == nullptr) {
            if (!cancelling_)
                setCause(unfinished ? 406 : 415, {});
            sendBye();
        }
        return;
    }
    onFinalFailure(response, isLocalFailure(response));
}

void InviteSession::onFinalFailure(const SipMessage& response, bool local) {
    const int code = response.statusCode();
    if (!cancelling_ && (code == 401 || code == 407) && restartWithCredentials(response))
        return;
    if (!cancelling_ && code >= 300 && code < 400 && redirect(response))
        return;
    release(uacInvite_);
    negotiator_.cancelOffer();
    if (!cancelling_ || cause_ == 0)
        setCause(code, cancelling_ ? QByteArray() : response.reasonPhrase());
    setState(InvState::Disconnected, local ? SipEvent{SipEvent::Timer, nullptr, cause_}
                                           : SipEvent{SipEvent::RxMessage, &response, code});
}

bool InviteSession::restartWithCredentials(const SipMessage& response) {
    std::unique_ptr<SipMessage> again;
    if (!uacInvite_ || auth_.answerChallenge(*invite_, response, uacInvite_->destination(),
                                             again) != Status::Success)
        return false;
    dialog_.setLocalCSeq(again->cseq());
    state_ = InvState::Null; // restarted silently; CALLING is not reported again
    release(uacInvite_);
    return sendInvite(std::move(again)) == Status::Success;
}

bool InviteSession::redirect(const SipMessage& response) {
    osip_contact_t* contact = nullptr;
    for (int i = 0; osip_message_get_contact(response.osip(), i, &contact) >= 0; ++i) {
        const QByteArray uri = contact && contact->url ? printUri(contact->url) : QByteArray();
        if (uri.isEmpty())
            continue;
        const QByteArray scheme = QByteArray(contact->url->scheme).toLower();
        if ((scheme == "sip" || scheme == "sips") && !targets_.contains(uri))
            targets_.append(uri);
    }
    const SipEvent event{SipEvent::RxMessage, &response, response.statusCode()};
    while (nextTarget_ < targets_.size()) {
        const QByteArray target = targets_.at(nextTarget_++);
        const RedirectOp op =
            hooks_.redirected ? hooks_.redirected(target, event) : RedirectOp::Accept;
        if (op == RedirectOp::Stop)
            return false;
        if (op == RedirectOp::Reject)
            continue;
        std::unique_ptr<SipMessage> again = invite_->clone();
        if (!again || again->setRequestUri(target) != Status::Success)
            continue;
        again->removeHeaders("Via");
        again->removeHeaders("Authorization");
        again->removeHeaders("Proxy-Authorization");
        again->setCSeq(invite_->cseq() + 1, "INVITE");
        dialog_.setLocalCSeq(invite_->cseq() + 1);
        state_ = InvState::Null;
        release(uacInvite_);
        return sendInvite(std::move(again)) == Status::Success;
    }
    return false;
}

void InviteSession::acknowledge(Dialog& dialog, const SipMessage& response) {
    auto ack = dialog.createRequest("ACK", response.cseq());
    if (!ack)
        return;
    // A 2xx's ACK is a transaction of its own: a new branch (RFC 3261 13.2.2.4).
    ack->pushVia("SIP/2.0/UDP " + endpoint_.transport()->localAddress().toString() +
                 ";rport;branch=" + endpoint_.newBranch());
    ack->addHeader("Max-Forwards", "70");
    endpoint_.sendStateless(*ack);
}

int InviteSession::sendBye() {
    auto bye = dialog_.createRequest("BYE");
    if (!bye)
        return Status::InvalidUri;
    return sendMessage(std::move(bye));
}

void InviteSession::onByeResponse(const SipMessage& response) {
    HandlerScope scope(*this);
    if (response.statusCode() < 200 || state_ == InvState::Disconnected)
        return;
    release(bye_);
    if (cause_ == 0)
        setCause(200, {});
    setState(InvState::Disconnected, isLocalFailure(response)
                                         ? SipEvent{SipEvent::Timer, nullptr, cause_}
                                         : SipEvent{SipEvent::RxMessage, &response, cause_});
}

void InviteSession::processRemoteSdp(const SipMessage& message) {
    if (negotiator_.state() != SdpNegotiator::State::LocalOffer)
        return;
    SdpSession answer;
    int status = answer.parse(message.body().toStdString());
    if (status == Status::Success)
        status = negotiator_.receiveRemoteAnswer(answer);
    if (status == Status::Success)
        status = negotiator_.negotiate();
    answeredOurOffer_ = status == Status::Success;
    if (hooks_.mediaUpdate)
        hooks_.mediaUpdate(status);
    if (status != Status::Success && state_ == InvState::Early) {
        std::unique_ptr<SipMessage> cancel;
        if (endSession(415, {}, cancel) == Status::Success && cancel)
            sendMessage(std::move(cancel));
    }
}

// ---- callee side -------------------------------------------------------------------------

int InviteSession::receiveInvite(const IncomingMessage& incoming, ServerTransaction* transaction) {
    noteRemoteAllow(*incoming.message);
    uasInvite_ = transaction;
    transaction->setTerminatedHandler([this](Transaction&, int) { uasInvite_ = nullptr; });
    uasRequest_ = incoming.message->clone();
    state_ = InvState::Incoming;
    if (!hasSdp(*incoming.message))
        return Status::Success; // we offer in our 2xx
    SdpSession offer, local;
    if (offer.parse(incoming.message->body().toStdString()) != Status::Success)
        return Status::InvalidArgument;
    int status = hooks_.localSdp ? hooks_.localSdp(&offer, &local) : Status::InvalidOperation;
    if (status == Status::Success)
        status = negotiator_.receiveRemoteOffer(local, offer);
    if (status == Status::Success)
        status = negotiator_.negotiate();
    return status;
}

int InviteSession::answer(int code, const QByteArray& reason, std::unique_ptr<SipMessage>& out) {
    out.reset();
    if (dialog_.role() != Dialog::Role::Uas || !uasRequest_ || !uasInvite_ ||
        (state_ != InvState::Incoming && state_ != InvState::Early) || code < 100 || code > 699)
        return Status::InvalidOperation;
    out = SipMessage::createResponse(*uasRequest_, code, reason);
    if (!out)
        return Status::NoMemory;
    if (code > 100)
        out->setToTag(dialog_.localTag());
    if (code > 100 && code < 300) {
        out->addHeader("Contact", dialog_.localContact());
        endpoint_.capabilities().addHeaderTo(*out, Capabilities::Allow);
        endpoint_.capabilities().addHeaderTo(*out, Capabilities::Supported);
    }
    const bool withSdp = (code >= 200 && code < 300) || (code > 180 && code < 200);
    if (!withSdp)
        return Status::Success;
    if (const SdpSession* local = negotiator_.activeLocal(); local && !offerInAck_)
        out->setBody(kSdpType, QByteArray::fromStdString(local->toString()));
    else if (code >= 200 && negotiator_.state() == SdpNegotiator::State::Null) {
        if (const int status = addLocalOfferTo(*out); status != Status::Success)
            return status;
        offerInAck_ = true;
    }
    return Status::Success;
}

void InviteSession::onCancel(IncomingMessage& incoming) {
    HandlerScope scope(*this);
    endpoint_.respondStateless(incoming, 200);
    if (!uasInvite_ || state_ == InvState::Disconnected ||
        (state_ != InvState::Incoming && state_ != InvState::Early))
        return;
    auto terminated = SipMessage::createResponse(*uasRequest_, 487);
    terminated->setToTag(dialog_.localTag());
    sendMessage(std::move(terminated));
}

void InviteSession::startAnswerRetransmit(const SipMessage& response) {
    stopAnswerRetransmit();
    answer2xx_ = response.clone();
    answerInterval_ = endpoint_.timerConfig().t1;
    answerElapsed_ = 0;
    scheduleAnswerRetransmit();
}

// The 2xx goes again at T1, doubling up to T2, until the ACK comes (RFC 3261 13.3.1.4).
void InviteSession::scheduleAnswerRetransmit() {
    answerTimer_ = endpoint_.timers().schedule(answerInterval_, [this] {
        HandlerScope scope(*this);
        answerTimer_ = TimerHeap::NoTimer;
        answerElapsed_ += answerInterval_;
        if (!answer2xx_)
            return;
        if (answerElapsed_ >= 64 * endpoint_.timerConfig().t1) {
            answer2xx_.reset(); // no ACK: the dialog is over
            setCause(408, {});
            sendBye();
            return;
        }
        endpoint_.sendResponse(*answer2xx_);
        answerInterval_ = std::min(answerInterval_ * 2, endpoint_.timerConfig().t2);
        scheduleAnswerRetransmit();
    });
}

void InviteSession::stopAnswerRetransmit() {
    if (answerTimer_ != TimerHeap::NoTimer)
        endpoint_.timers().cancel(answerTimer_);
    answerTimer_ = TimerHeap::NoTimer;
}

void InviteSession::onAck(const SipMessage& ack) {
    if (!answer2xx_ || ack.cseq() != answer2xx_->cseq())
        return;
    stopAnswerRetransmit();
    answer2xx_.reset();
    if (offerInAck_) {
        offerInAck_ = false;
        processRemoteSdp(ack);
    }
    if (state_ == InvState::Connecting)
        setState(InvState::Confirmed, SipEvent{SipEvent::RxMessage, &ack, 0});
}

void InviteSession::answerRemoteOffer(IncomingMessage& incoming, bool isUpdate) {
    const SipMessage& request = *incoming.message;
    ServerTransaction* transaction = endpoint_.createServerTransaction(incoming);
    if (!transaction)
        return;
    auto respond = [&](int code, const QByteArray& reason) {
        auto response = endpoint_.createResponse(request, code, reason);
        return response;
    };
    std::unique_ptr<SipMessage> response;
    if (!isUpdate && negotiator_.state() == SdpNegotiator::State::LocalOffer) {
        response = respond(491, {});
    } else if (!isUpdate && (uasInvite_ || answer2xx_)) {
        response = respond(500, {});
        response->addHeader("Retry-After",
                            QByteArray::number(QRandomGenerator::global()->bounded(11)));
    } else {
        dialog_.refreshTarget(request);
        response = respond(200, {});
        response->addHeader("Contact", dialog_.localContact());
        int status = Status::Success;
        if (hasSdp(request)) {
            SdpSession offer, local;
            status = offer.parse(request.body().toStdString());
            if (status != Status::Success) {
                response = respond(400, "Bad SDP");
            } else {
                status =
                    hooks_.localSdp ? hooks_.localSdp(&offer, &local) : Status::InvalidOperation;
                if (status == Status::Success)
                    status = negotiator_.receiveRemoteOffer(local, offer);
                if (status == Status::Success)
                    status = negotiator_.negotiate();
                if (status != Status::Success)
                    response = respond(488, {});
                else
                    response->setBody(
                        kSdpType, QByteArray::fromStdString(negotiator_.activeLocal()->toString()));
            }
        } else if (!isUpdate && addLocalOfferTo(*response) == Status::Success) {
            offerInAck_ = true;
        }
        if (!isUpdate && response->statusCode() == 200)
            startAnswerRetransmit(*response);
        if (status == Status::Success && hasSdp(request))
            answeredOurOffer_ = false;
        transaction->respond(std::move(response));
        if (status == Status::Success && hasSdp(request) && hooks_.mediaUpdate)
            hooks_.mediaUpdate(Status::Success);
        return;
    }
    transaction->respond(std::move(response));
}

bool InviteSession::onDialogRequest(IncomingMessage& incoming) {
    HandlerScope scope(*this);
    const SipMessage& request = *incoming.message;
    const QByteArray method = request.method();
    noteRemoteAllow(request);
    if (method == "ACK") {
        onAck(request);
        return true;
    }
    if (!dialog_.acceptRemoteCSeq(request.cseq())) {
        endpoint_.respondStateless(incoming, 500, "Out of order CSeq");
        return true;
    }
    if (method == "BYE") {
        if (ServerTransaction* transaction = endpoint_.createServerTransaction(incoming))
            transaction->respond(endpoint_.createResponse(request, 200));
        if (uasInvite_ && (state_ == InvState::Incoming || state_ == InvState::Early)) {
            auto terminated = SipMessage::createResponse(*uasRequest_, 487);
            terminated->setToTag(dialog_.localTag());
            uasInvite_->respond(std::move(terminated));
        }
        if (cause_ == 0)
            setCause(200, {});
        setState(InvState::Disconnected, SipEvent{SipEvent::RxMessage, &request, 0});
        return true;
    }
    if (method == "INVITE" || method == "UPDATE") {
        answerRemoteOffer(incoming, method == "UPDATE");
        return true;
    }
    if (ServerTransaction* transaction = endpoint_.createServerTransaction(incoming))
        transaction->respond(endpoint_.createResponse(request, 500, "Unhandled by dialog usages"));
    return true;
}

bool InviteSession::onStrayResponse(const SipMessage& response) {
    HandlerScope scope(*this);
    if (!dialog_.matchesResponse(response) || response.cseqMethod() != "INVITE")
        return false;
    const int code = response.statusCode();
    if (code < 200 || code >= 300)
        return true;
    if (response.toTag() == dialog_.remoteTag()) {
        acknowledge(dialog_, response); // our 2xx again: its ACK was lost
        return true;
    }
    // A second fork answered: its ACK and a BYE of its own go to its Contact, in its dialog.
    Dialog fork = dialog_.forkedBy(response);
    acknowledge(fork, response);
    if (auto bye = fork.createRequest("BYE"))
        endpoint_.sendRequest(std::move(bye), {});
    return true;
}

// ---- both sides ----------------------------------------------------------------------------

int InviteSession::endSession(int code, const QByteArray& reason,
                              std::unique_ptr<SipMessage>& out) {
    out.reset();
    if (state_ == InvState::Disconnected)
        return Status::SessionTerminated;
    if (code > 0)
        setCause(code, reason);
    switch (state_) {
    case InvState::Calling:
    case InvState::Early:
    case InvState::Incoming:
        if (dialog_.role() == Dialog::Role::Uas)
            return answer(code, reason, out);
        if (!uacInvite_)
            return Status::Bug;
        cancelling_ = true;
        if (!gotProvisional_) {
            // Nobody answered yet: give the INVITE up at once instead of cancelling it.
            uacInvite_->setTimeout(1);
            if (hooks_.abandoned)
                hooks_.abandoned(*invite_);
            return Status::Success;
        }
        out = createCancel(*invite_);
        if (!out)
            return Status::NoMemory;
        uacInvite_->setTimeout(64 * endpoint_.timerConfig().t1);
        return Status::Success;
    case InvState::Connecting:
    case InvState::Confirmed:
        out = dialog_.createRequest("BYE");
        return out ? Status::Success : Status::NoMemory;
    default:
        return Status::InvalidOperation;
    }
}

std::unique_ptr<SipMessage> InviteSession::createCancel(const SipMessage& invite,
                                                        const QByteArray& method) {
    auto cancel = SipMessage::createRequest(method, invite.requestUri());
    if (!cancel)
        return nullptr;
    osip_message_t* in = invite.osip();
    osip_message_t* out = cancel->osip();
    osip_via_t* via = nullptr;
    osip_via_clone(static_cast<osip_via_t*>(osip_list_get(&in->vias, 0)), &via);
    osip_list_add(&out->vias, via, 0);
    osip_list_clone(&in->routes, &out->routes, (int (*)(void*, void**)) & osip_route_clone);
    osip_from_clone(in->from, &out->from);
    osip_to_clone(in->to, &out->to);
    osip_call_id_clone(in->call_id, &out->call_id);
    cancel->touch();
    cancel->addHeader("Max-Forwards", "70");
    cancel->setCSeq(invite.cseq(), method);
    return cancel;
}

bool InviteSession::remoteAllows(const QByteArray& method) const {
    return remoteAllow_.contains(method);
}

void InviteSession::noteRemoteAllow(const SipMessage& message) {
    const QList<QByteArray> lines = message.headerValues("Allow");
    if (lines.isEmpty())
        return;
    remoteAllow_.clear();
    for (const QByteArray& line : lines)
        for (const QByteArray& method : line.split(','))
            remoteAllow_.append(method.trimmed().toUpper());
}

int InviteSession::sendOffer(const SdpSession& offer, bool byUpdate) {
    if ((state_ != InvState::Early && state_ != InvState::Confirmed) ||
        negotiator_.state() != SdpNegotiator::State::Done)
        return Status::InvalidOperation;
    auto request = dialog_.createRequest(byUpdate ? "UPDATE" : "INVITE");
    if (!request)
        return Status::NoMemory;
    if (!byUpdate) {
        endpoint_.capabilities().addHeaderTo(*request, Capabilities::Allow);
        endpoint_.capabilities().addHeaderTo(*request, Capabilities::Supported);
    }
    if (const int status = negotiator_.sendLocalOffer(offer); status != Status::Success)
        return status;
    request->setBody(kSdpType, QByteArray::fromStdString(offer.toString()));
    ClientTransaction* created = nullptr;
    const int status = endpoint_.sendRequest(
        std::move(request),
        [this, byUpdate](ClientTransaction&, const SipMessage& response) {
            onOfferResponse(response, !byUpdate);
        },
        &created);
    if (status != Status::Success)
        negotiator_.cancelOffer();
    else
        track(created);
    return status;
}

void InviteSession::onOfferResponse(const SipMessage& response, bool reinvite) {
    HandlerScope scope(*this);
    const int code = response.statusCode();
    if (code < 200 || state_ == InvState::Disconnected)
        return;
    if (code < 300) {
        if (reinvite)
            acknowledge(dialog_, response);
        dialog_.refreshTarget(response);
        if (hasSdp(response))
            processRemoteSdp(response);
        else
            negotiator_.cancelOffer();
        return;
    }
    negotiator_.cancelOffer();
    if (code == 481 || code == 408) {
        setCause(code, response.reasonPhrase());
        setState(InvState::Disconnected, isLocalFailure(response)
                                             ? SipEvent{SipEvent::Timer, nullptr, code}
                                             : SipEvent{SipEvent::RxMessage, &response, code});
    }
}

int InviteSession::createRequest(const QByteArray& method, std::unique_ptr<SipMessage>& out) {
    if (state_ == InvState::Disconnected || state_ == InvState::Null)
        return Status::InvalidOperation;
    out = dialog_.createRequest(method);
    return out ? Status::Success : Status::NoMemory;
}

int InviteSession::sendMessage(std::unique_ptr<SipMessage> message) {
    HandlerScope scope(*this);
    if (!message)
        return Status::InvalidArgument;
    if (!message->isRequest()) {
        if (!uasInvite_)
            return Status::InvalidOperation;
        const int code = message->statusCode();
        const std::unique_ptr<SipMessage> sent = message->clone();
        const int status = uasInvite_->respond(std::move(message));
        if (status != Status::Success)
            return status;
        const SipEvent event{SipEvent::TxMessage, sent.get(), code};
        if (code >= 200 && code < 300) {
            startAnswerRetransmit(*sent);
            if (negotiator_.activeLocal() && !offerInAck_ && hooks_.mediaUpdate)
                hooks_.mediaUpdate(Status::Success);
            setState(InvState::Connecting, event);
        } else if (code >= 300) {
            if (cause_ == 0 || code != cause_)
                setCause(code, sent->reasonPhrase());
            setState(InvState::Disconnected, event);
        } else if (code > 100) {
            if (code != 180 && negotiator_.activeLocal() && hooks_.mediaUpdate)
                hooks_.mediaUpdate(Status::Success);
            setState(InvState::Early, event);
        }
        return Status::Success;
    }
    const QByteArray method = message->method();
    if (method == "INVITE" && state_ == InvState::Null)
        return sendInvite(std::move(message));
    if (method == "CANCEL")
        return endpoint_.sendRequest(std::move(message), {});
    ClientTransaction* created = nullptr;
    const bool isBye = method == "BYE";
    const int status = endpoint_.sendRequest(
        std::move(message),
        [this, isBye](ClientTransaction&, const SipMessage& response) {
            if (isBye) {
                onByeResponse(response);
                return;
            }
            const int code = response.statusCode();
            if ((code == 481 || code == 408) && state_ != InvState::Disconnected) {
                HandlerScope scope(*this);
                setCause(code, response.reasonPhrase());
                setState(InvState::Disconnected, SipEvent{SipEvent::RxMessage, &response, code});
            }
        },
        &created);
    if (status == Status::Success && isBye) {
        bye_ = created;
        created->setTerminatedHandler([this](Transaction&, int) { bye_ = nullptr; });
    } else if (status == Status::Success) {
        track(created);
    }
    return status;
}

} // namespace stack
