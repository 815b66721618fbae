// SPDX-License-Identifier: GPL-3.0-or-later
// One INVITE session: its dialog, the INVITE transactions, SDP offer/answer and the session
// states, reported to the call layer through Hooks. Lives under the stack lock; its handlers
// run on the stack worker, its operations on the thread that called the user agent.
#pragma once

#include "VuDOZAD/Stack/media/SdpNegotiator.h"
#include "VuDOZAD/Stack/sip/AuthClient.h"
#include "VuDOZAD/Stack/sip/Deferrable.h"
#include "VuDOZAD/Stack/sip/Dialog.h"
#include "VuDOZAD/Stack/sip/IncomingMessage.h"
#include "VuDOZAD/Stack/sip/RedirectOp.h"
#include "VuDOZAD/Stack/sip/SipEvent.h"
#include "VuDOZAD/Stack/sip/TimerHeap.h"

#include <functional>
#include <memory>
#include <vector>

namespace stack {

class ClientTransaction;
class Endpoint;
class ServerTransaction;

enum class InvState { Null, Calling, Incoming, Early, Connecting, Confirmed, Disconnected };
const char* invStateName(InvState state); // "CALLING", ...

class InviteSession : public Deferrable {
public:
    struct Hooks {
        std::function<void(const SipEvent& event)> stateChanged;
        // An offer/answer exchange completed (Success) or failed (its status).
        std::function<void(int status)> mediaUpdate;
        // Our description: an offer (`remoteOffer` null) or what we can answer with.
        std::function<int(const SdpSession* remoteOffer, SdpSession* out)> localSdp;
        std::function<RedirectOp(const QByteArray& target, const SipEvent& event)> redirected;
        // Our INVITE was given up before any answer (kept for late answers).
        std::function<void(const SipMessage& invite)> abandoned;
    };

    InviteSession(Endpoint& endpoint, Dialog dialog, Hooks hooks);
    ~InviteSession() override; // detaches its transactions and timers

    // Caller side. The INVITE with our offer; sendInvite() reports CALLING as it sends.
    int createInvite(std::unique_ptr<SipMessage>& out);
    int sendInvite(std::unique_ptr<SipMessage> invite);
    void setCredentials(const QList<Credential>& credentials, const QList<HostPort>& allowed);

    // Callee side: the INVITE arrived (its server transaction has sent 100); INCOMING, not
    // reported. A status for an offer that does not parse (400) or has no media (NotFound).
    int receiveInvite(const IncomingMessage& incoming, ServerTransaction* transaction);
    // Our response to the INVITE: SDP only in a 2xx and in 18x other than 180.
    int answer(int code, const QByteArray& reason, std::unique_ptr<SipMessage>& out);

    // Ends the session by state: CANCEL (or the 1 ms time-out before any provisional), a
    // final response, or BYE. `out` is null when nothing is to be sent.
    int endSession(int code, const QByteArray& reason, std::unique_ptr<SipMessage>& out);
    // A CANCEL of `invite`, or the ACK of its non-2xx answer (RFC 3261 9.1, 17.1.1.3): its
    // Request-URI, top Via, Route, From, To, Call-ID and CSeq number with `method`.
    static std::unique_ptr<SipMessage> createCancel(const SipMessage& invite,
                                                    const QByteArray& method = "CANCEL");
    // Sends what createInvite(), answer() or endSession() built, or an in-dialog request.
    int sendMessage(std::unique_ptr<SipMessage> message);
    // A new offer in the dialog by UPDATE or re-INVITE; its answer completes an exchange
    // (mediaUpdate). InvalidOperation while another exchange is pending.
    int sendOffer(const SdpSession& offer, bool byUpdate);
    // An in-dialog request (INFO, ...); the answer is ignored except 481/408 ending the call.
    int createRequest(const QByteArray& method, std::unique_ptr<SipMessage>& out);

    // For the call layer's module: a request in this dialog, or a response no transaction
    // took (2xx retransmission, forked 2xx). True when taken.
    bool onDialogRequest(IncomingMessage& incoming);
    bool onStrayResponse(const SipMessage& response);
    // A CANCEL for our INVITE server transaction.
    void onCancel(IncomingMessage& incoming);

    InvState state() const { return state_; }
    Dialog::Role role() const { return dialog_.role(); }
    const Dialog& dialog() const { return dialog_; }
    int cause() const { return cause_; }
    const QByteArray& causeText() const { return causeText_; }
    const SdpNegotiator& negotiator() const { return negotiator_; }
    // True when the last completed exchange answered our offer.
    bool answeredOurOffer() const { return answeredOurOffer_; }
    // The far end's Allow lists `method` (from its last message that had one).
    bool remoteAllows(const QByteArray& method) const;
    bool isServerTransaction(const ServerTransaction* transaction) const {
        return transaction && transaction == uasInvite_;
    }

private:
    void setState(InvState state, SipEvent event);
    void setCause(int code, const QByteArray& text);
    void onInviteResponse(ClientTransaction& transaction, const SipMessage& response);
    void onFinalFailure(const SipMessage& response, bool local);
    bool restartWithCredentials(const SipMessage& response);
    bool redirect(const SipMessage& response);
    void acknowledge(Dialog& dialog, const SipMessage& response);
    int sendBye();
    void onByeResponse(const SipMessage& response);
    void processRemoteSdp(const SipMessage& message);
    void noteRemoteAllow(const SipMessage& message);
    void onOfferResponse(const SipMessage& response, bool reinvite);
    int addLocalOfferTo(SipMessage& message);
    void answerRemoteOffer(IncomingMessage& incoming, bool isUpdate);
    void onAck(const SipMessage& ack);
    void startAnswerRetransmit(const SipMessage& response);
    void scheduleAnswerRetransmit();
    void stopAnswerRetransmit();
    void detachTransactions();
    static void release(ClientTransaction*& transaction);
    void track(ClientTransaction* transaction); // an in-dialog request's, until it ends

    Endpoint& endpoint_;
    Dialog dialog_;
    Hooks hooks_;
    InvState state_ = InvState::Null;
    bool callingReported_ = false;
    int cause_ = 0;
    QByteArray causeText_;
    SdpNegotiator negotiator_;
    AuthClient auth_;
    // Caller side.
    std::unique_ptr<SipMessage> invite_; // the last INVITE sent
    ClientTransaction* uacInvite_ = nullptr;
    bool cancelling_ = false;
    bool gotProvisional_ = false;
    QList<QByteArray> targets_; // redirect targets tried or pending
    int nextTarget_ = 0;
    // Callee side.
    ServerTransaction* uasInvite_ = nullptr;
    std::unique_ptr<SipMessage> uasRequest_; // the INVITE being answered
    std::unique_ptr<SipMessage> answer2xx_;  // retransmitted until the ACK
    TimerHeap::TimerId answerTimer_ = TimerHeap::NoTimer;
    qint64 answerInterval_ = 0;
    qint64 answerElapsed_ = 0;
    bool offerInAck_ = false;
    ClientTransaction* bye_ = nullptr;
    std::vector<ClientTransaction*> requests_; // INFO, UPDATE, re-INVITE under way
    bool answeredOurOffer_ = false;
    QList<QByteArray> remoteAllow_;
};

} // namespace stack
