// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/ua/CallLayer.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/LocalSdp.h"
#include "VuDOZAD/Stack/sip/ServerInviteTransaction.h"
#include "VuDOZAD/Stack/sip/SipUri.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/ua/Account.h"
#include "VuDOZAD/Stack/ua/MediaSubsystem.h"
#include "VuDOZAD/Stack/ua/MessageData.h"

#include <QRandomGenerator>

namespace stack {

namespace {

constexpr char kSender[] = "CallLayer";

// A configured address: a name-addr as it is, a bare URI in angle brackets.
QByteArray angleQuoted(const QByteArray& uri) {
    // For "sip:bob@host" the result is "<sip:bob@host>"; anything already holding "<" is taken as
    // a name-addr and returned unchanged.
    return uri.contains('<') ? uri : '<' + uri + '>';
}

} // namespace

// Advertises the methods, body type and "timer" extension this layer handles. It registers itself
// so the endpoint passes it requests and responses, and supplies local SDP through optionsSdp().
CallLayer::CallLayer(UserAgent& ua) : ua_(ua), abandoned_(ua.endpoint()) {
    Endpoint& endpoint = ua_.endpoint();
    endpoint.capabilities().add(Capabilities::Allow, {"INVITE", "ACK", "BYE", "CANCEL", "UPDATE"});
    endpoint.capabilities().add(Capabilities::Accept, {"application/sdp"});
    endpoint.capabilities().add(Capabilities::Supported, {"timer"});
    endpoint.registerModule(*this);
    endpoint.setLocalSdpProvider([this] { return optionsSdp(); });
}

// The timer, SDP provider and module are detached before the session is destroyed, so the endpoint
// no longer reaches this object during teardown.
CallLayer::~CallLayer() {
    stopCodecLock();
    ua_.endpoint().setLocalSdpProvider({});
    ua_.endpoint().unregisterModule(*this);
    if (session_)
        Deferrable::destroy(session_);
}

// Every id from 0 to maxCalls - 1 maps to the one session: with maxCalls 4, id 3 gives session_,
// while id 4 or -1 gives null. The result is also null when no call exists.
InviteSession* CallLayer::sessionFor(int id) const {
    return id >= 0 && id < ua_.config().maxCalls ? session_ : nullptr;
}

// The layer always uses media channel 0.
CallMedia* CallLayer::media() const {
    MediaSubsystem* media = ua_.media();
    return media ? media->callMedia(0) : nullptr;
}

// Empty when there is no media subsystem or transport, or when the description cannot be built.
// The current NTP second is passed twice in the SDP parameters, and any "X-nat" attribute is
// removed before printing.
QByteArray CallLayer::optionsSdp() const {
    MediaSubsystem* media = ua_.media();
    if (!media || !media->transport())
        return {};
    SdpSession sdp;
    const uint64_t now = ntpSeconds();
    if (createLocalSdp(media->codecManager(),
                       LocalSdpParams{media->transport()->publicAddress(),
                                      media->transport()->rtpPort(), now, now},
                       &sdp) != Status::Success)
        return {};
    std::erase_if(sdp.attributes, [](const SdpAttribute& a) { return a.field == "X-nat"; });
    return QByteArray::fromStdString(sdp.toString());
}

// Follows the account's useRfc5626 setting, and uses ";ob" when there is no account; with no
// transport, the address part is left empty.
QByteArray CallLayer::contactFor(const QByteArray& user) const {
    const Transport* transport = ua_.endpoint().transport();
    const QByteArray userPart = user.isEmpty() ? QByteArray() : user + '@';
    const bool ob = ua_.account() ? ua_.account()->config().useRfc5626 : true;
    return "<sip:" + userPart + (transport ? transport->localAddress().toString() : "") +
           (ob ? ";ob>" : ">");
}

// Replaces session_ without checking it, so callers must first make sure the slot is free. The
// hooks route state, media and redirect events back here and remember abandoned INVITEs. Call
// times and last status restart, and the conference reports busy while any session exists.
InviteSession* CallLayer::newSession(Dialog dialog) {
    InviteSession::Hooks hooks;
    hooks.stateChanged = [this](const SipEvent& event) { onState(event); };
    hooks.mediaUpdate = [this](int status) { onMediaUpdate(status); };
    hooks.localSdp = [this](const SdpSession* remoteOffer, SdpSession* out) {
        CallMedia* channel = media();
        return channel ? channel->createLocalSdp(remoteOffer, out) : Status::InvalidOperation;
    };
    hooks.redirected = [this](const QByteArray& target, const SipEvent& event) {
        const auto& redirected = ua_.config().callbacks.onCallRedirected;
        return redirected ? redirected(0, target, event) : RedirectOp::Accept;
    };
    hooks.abandoned = [this](const SipMessage& invite) { abandoned_.remember(invite); };
    session_ = new InviteSession(ua_.endpoint(), std::move(dialog), std::move(hooks));
    startMs_ = ua_.endpoint().clock().nowMs();
    connectMs_ = 0;
    lastStatus_ = 0;
    lastStatusText_.clear();
    if (MediaSubsystem* subsystem = ua_.media())
        subsystem->conference().setBusyPredicate([this] { return session_ != nullptr; });
    return session_;
}

// session_ is cleared before the destroy, so hooks that fire meanwhile find no session and return.
// The codec-lock state and the media channel are reset for the next call.
void CallLayer::releaseSlot() {
    stopCodecLock();
    lockAnswers_ = 0;
    lockDeferred_ = false;
    if (CallMedia* channel = media())
        channel->deinit();
    InviteSession* session = session_;
    session_ = nullptr;
    accId_ = -1;
    userData_ = nullptr;
    Deferrable::destroy(session);
}

int CallLayer::makeCall(int accId, const QByteArray& dest, unsigned, void* userData,
                        const MessageData* msgData, int* callId) {
    // Checks run in order: an account of -1 gives Bug, an empty destination InvalidArgument, then
    // media, the sound device and account validity are checked.
    if (accId == -1)
        return Status::Bug;
    if (dest.isEmpty())
        return Status::InvalidArgument;
    StackLock lock;
    MediaSubsystem* subsystem = ua_.media();
    if (!subsystem || !media())
        return Status::InvalidOperation;
    if (!subsystem->conference().isSoundOpen()) {
        if (const int status = subsystem->conference().openSound(); status != Status::Success)
            return status; // the bridge reported "Error opening sound device"
    }
    if (!ua_.isAccountValid(accId)) {
        reportError(kSender, "Unable to make call because account is not valid",
                    Status::InvalidOperation);
        return Status::InvalidOperation;
    }
    // The id is known before the INVITE leaves, so the CALLING report can be matched.
    if (callId)
        *callId = session_ ? -1 : 0;
    if (session_) {
        reportError(kSender, "Error making call", Status::TooMany);
        return Status::TooMany;
    }
    NameAddr target;
    if (verifySipUrl(dest) != Status::Success || !parseNameAddr(dest, target)) {
        reportError(kSender, "Unable to make call", Status::InvalidUri);
        return Status::InvalidUri;
    }
    const AccountConfig& account = ua_.account()->config();
    NameAddr local;
    parseNameAddr(account.id, local);
    Endpoint& endpoint = ua_.endpoint();
    // From is the account id, while To and the request URI come from the target. The initial CSeq
    // is 1 plus bounded(0x7FFF), so it lies in 1..0x7FFF.
    InviteSession* session = newSession(Dialog::forUac(
        angleQuoted(account.id), '<' + target.uri + '>', target.uri, contactFor(local.user),
        endpoint.newCallId(), endpoint.newTag(), 1 + QRandomGenerator::global()->bounded(0x7FFF)));
    accId_ = accId;
    userData_ = userData;
    media()->init(CallMedia::Role::Caller);
    session->setCredentials(account.credentials, account.allowedDestinations);
    std::unique_ptr<SipMessage> invite;
    int status = session->createInvite(invite);
    if (status == Status::Success)
        status = ua_.applyMessageData(*invite, msgData);
    // Any failure before sending frees the slot here. A failed send does not, since the
    // DISCONNECTED report through onState frees it.
    if (status != Status::Success) {
        reportError(kSender, "Unable to create initial INVITE request", status);
        releaseSlot();
        return status;
    }
    // CALLING is reported from inside, on this thread; a failure reports DISCONNECTED.
    Deferrable::HandlerScope scope(*session);
    status = session->sendInvite(std::move(invite));
    if (status != Status::Success)
        reportError(kSender, "Unable to send initial INVITE request", status);
    return status;
}

int CallLayer::hangupCall(int id, int code, const QByteArray& reason, const MessageData* msgData) {
    if (id < 0 || id >= ua_.config().maxCalls)
        return Status::InvalidArgument;
    StackLock lock;
    // Audio stops the moment hang-up is asked, whatever the network does next.
    if (CallMedia* channel = media())
        channel->deinit();
    InviteSession* session = sessionFor(id);
    if (!session)
        return Status::InvalidArgument;
    Deferrable::HandlerScope scope(*session);
    // A zero code is chosen from the state: 200 for a confirmed call, 603 for an unanswered
    // incoming one, 487 for an unanswered outgoing one.
    if (code == 0) {
        if (session->state() == InvState::Confirmed)
            code = 200;
        else if (session->role() == Dialog::Role::Uas)
            code = 603;
        else
            code = 487;
    }
    stopCodecLock();
    std::unique_ptr<SipMessage> message;
    int status = session->endSession(code, reason, message);
    if (status != Status::Success) {
        reportError(kSender, "Failed to create end session message", status);
        return status;
    }
    // endSession may need nothing sent, which counts as success; applyMessageData's status is not
    // checked here.
    if (!message)
        return Status::Success;
    ua_.applyMessageData(*message, msgData);
    status = session->sendMessage(std::move(message));
    if (status != Status::Success)
        reportError(kSender, "Failed to send end session message", status);
    return status;
}

void CallLayer::hangupAllCalls() {
    StackLock lock;
    // Only slot 0 exists, so this ends at most one call, with the code chosen from its state.
    if (session_)
        hangupCall(0, 0, {}, nullptr);
}

int CallLayer::answerCall(int id, int code, const QByteArray& reason, const MessageData* msgData) {
    StackLock lock;
    InviteSession* session = sessionFor(id);
    if (!session)
        return Status::InvalidArgument;
    Deferrable::HandlerScope scope(*session);
    std::unique_ptr<SipMessage> response;
    int status = session->answer(code, reason, response);
    if (status != Status::Success) {
        reportError(kSender, "Error creating response", status);
        return status;
    }
    // Only the headers of msgData are added to the response.
    if (msgData) {
        for (const auto& [name, value] : msgData->headers)
            response->addHeader(name, value);
    }
    return session->sendMessage(std::move(response));
}

int CallLayer::callInfo(int id, CallInfo& info) const {
    StackLock lock;
    if (!sessionFor(id))
        return Status::InvalidArgument;
    const Dialog& dialog = session_->dialog();
    info = CallInfo{};
    info.id = id;
    info.role = dialog.role() == Dialog::Role::Uac ? CallInfo::Role::Uac : CallInfo::Role::Uas;
    info.accId = accId_;
    info.localInfo = dialog.localUri();
    info.localContact = dialog.localContact();
    info.remoteInfo = dialog.remoteUri().left(CallInfo::kMaxRemoteInfo);
    info.remoteContact = dialog.remoteContact();
    info.callId = dialog.callId();
    info.state = session_->state();
    info.stateText = invStateName(info.state);
    info.lastStatus = lastStatus_;
    info.lastStatusText = lastStatusText_;
    if (const CallMedia* channel = media()) {
        info.mediaStatus = channel->status();
        info.mediaDir = channel->dir();
        info.confSlot = channel->confSlot();
    }
    // Durations run from session creation and from the first Confirmed state: a call started at
    // 1000 ms, confirmed at 4000 and asked at 10000 gives a total of 9000 and a connect time of
    // 6000. The connect time stays 0 until the call is confirmed.
    const qint64 now = ua_.endpoint().clock().nowMs();
    info.totalDurationMs = now - startMs_;
    info.connectDurationMs = connectMs_ ? now - connectMs_ : 0;
    return Status::Success;
}

int CallLayer::sendCallRequest(int id, const QByteArray& method, const MessageData* msgData) {
    StackLock lock;
    InviteSession* session = sessionFor(id);
    if (!session)
        return Status::InvalidArgument;
    Deferrable::HandlerScope scope(*session);
    std::unique_ptr<SipMessage> request;
    int status = session->createRequest(method, request);
    if (status == Status::Success)
        status = ua_.applyMessageData(*request, msgData);
    if (status == Status::Success)
        status = session->sendMessage(std::move(request));
    if (status != Status::Success)
        reportError(kSender, "Unable to send request", status);
    return status;
}

void CallLayer::onState(const SipEvent& event) {
    InviteSession* session = session_;
    if (!session)
        return;
    // A coded event sets the last status, with the response's reason phrase, or the session's
    // cause text for a request or a missing message. A disconnect overrides both with the
    // session's cause.
    if (event.statusCode) {
        lastStatus_ = event.statusCode;
        lastStatusText_ = event.message && !event.message->isRequest()
                              ? event.message->reasonPhrase()
                              : session->causeText();
    }
    if (session->state() == InvState::Disconnected) {
        lastStatus_ = session->cause();
        lastStatusText_ = session->causeText();
    }
    // connectMs_ is set only on the first Confirmed state; a codec lock deferred from the early
    // dialog starts then, with a fresh try count.
    if (session->state() == InvState::Confirmed && !connectMs_)
        connectMs_ = ua_.endpoint().clock().nowMs();
    if (session->state() == InvState::Confirmed && lockDeferred_) {
        lockDeferred_ = false;
        lockTries_ = 0;
        tryCodecLock();
    }
    if (const auto& report = ua_.config().callbacks.onCallState)
        report(0, event);
    // The report for DISCONNECTED runs while the slot is still taken; then it is freed.
    if (session_ == session && session->state() == InvState::Disconnected)
        releaseSlot();
}

// Applies the negotiated pair only when negotiation succeeded and both sides are active, and
// otherwise stops the channel. session_ is checked again after the report, since the callback may
// end the call.
void CallLayer::onMediaUpdate(int status) {
    CallMedia* channel = media();
    if (!session_ || !channel)
        return;
    const SdpNegotiator& negotiator = session_->negotiator();
    if (status == Status::Success && negotiator.activeLocal() && negotiator.activeRemote())
        channel->update(*negotiator.activeLocal(), *negotiator.activeRemote());
    else
        channel->deinit();
    if (const auto& report = ua_.config().callbacks.onCallMediaState)
        report(0);
    if (session_ && status == Status::Success)
        checkCodecLock();
}

namespace {

// Audio codecs in a description's first audio stream, telephone-event not counted.
int audioCodecCount(const SdpSession& sdp) {
    // Counts every format other than telephone-event, in any letter case: PCMU, PCMA and
    // telephone-event give 2, and no audio stream gives 0.
    const SdpMedia* audio = sdp.audio();
    if (!audio)
        return 0;
    int count = 0;
    for (const SdpFormat& format : audio->formats())
        if (QByteArray::fromStdString(format.encodingName).toLower() != "telephone-event")
            ++count;
    return count;
}

} // namespace

// Starts narrowing the call to one codec when the remote answered our offer with more than one
// audio codec and the channel is active. Because of the short-circuit, lockAnswers_ grows only
// when all earlier conditions hold, so at most kLockAnswers such answers start a lock per call;
// releaseSlot resets the count.
void CallLayer::checkCodecLock() {
    const SdpNegotiator& negotiator = session_->negotiator();
    CallMedia* channel = media();
    if (!session_->answeredOurOffer() || !channel || channel->status() != CallMediaStatus::Active ||
        !negotiator.activeRemote() || audioCodecCount(*negotiator.activeRemote()) <= 1 ||
        ++lockAnswers_ > kLockAnswers)
        return;
    stopCodecLock();
    lockTries_ = 0;
    if (session_->state() == InvState::Early && !session_->remoteAllows("UPDATE")) {
        lockDeferred_ = true; // a re-INVITE must wait for the dialog to be confirmed
        return;
    }
    // Scheduled with no delay, instead of being sent inside this media-update handler.
    lockTimer_ = ua_.endpoint().timers().schedule(0, [this] {
        lockTimer_ = TimerHeap::NoTimer;
        tryCodecLock();
    });
}

// Builds a fresh local offer and keeps only the payload type of the first active local format,
// plus telephone-event. With active PCMU (0) and an offer of 0, 8 and 101 telephone-event, 0 and
// 101 remain. Payloads and rtpmap/fmtp lines are cleared, then the kept formats are added back.
void CallLayer::tryCodecLock() {
    CallMedia* channel = media();
    if (!session_ || !channel || !session_->negotiator().activeLocal())
        return;
    Deferrable::HandlerScope scope(*session_);
    SdpSession offer;
    int status = channel->createLocalSdp(nullptr, &offer);
    if (status == Status::Success && offer.audio()) {
        // Only the codec in use (the first of the active local description), and DTMF.
        const std::vector<SdpFormat> used =
            session_->negotiator().activeLocal()->audio()->formats();
        SdpMedia& audio = *offer.audio();
        std::vector<SdpFormat> keep;
        for (const SdpFormat& format : audio.formats())
            if ((!used.empty() && format.pt == used.front().pt) ||
                QByteArray::fromStdString(format.encodingName).toLower() == "telephone-event")
                keep.push_back(format);
        audio.payloads.clear();
        std::erase_if(audio.attributes, [](const SdpAttribute& a) {
            return a.field == "rtpmap" || a.field == "fmtp";
        });
        for (const SdpFormat& format : keep)
            audio.addFormat(format);
        // UPDATE is asked for only when the remote allows it.
        status = session_->sendOffer(offer, session_->remoteAllows("UPDATE"));
    }
    // A failure retries every kLockRetryMs until kLockTries attempts have failed; an offer with no
    // audio ends the attempt without a retry.
    if (status == Status::Success || ++lockTries_ >= kLockTries)
        return;
    lockTimer_ = ua_.endpoint().timers().schedule(kLockRetryMs, [this] {
        lockTimer_ = TimerHeap::NoTimer;
        tryCodecLock();
    });
}

// Does nothing beyond resetting the field when no timer is scheduled.
void CallLayer::stopCodecLock() {
    if (lockTimer_ != TimerHeap::NoTimer)
        ua_.endpoint().timers().cancel(lockTimer_);
    lockTimer_ = TimerHeap::NoTimer;
}

// A CANCEL is claimed only when it matches this session's INVITE server transaction. An in-dialog
// request goes to the session, whose answer tells whether it was handled. Any INVITE with no To
// tag is claimed even while the slot is busy, since onIncomingInvite answers it; everything else
// is left to other modules.
bool CallLayer::onRequest(IncomingMessage& incoming) {
    const SipMessage& request = *incoming.message;
    const QByteArray method = request.method();
    if (session_) {
        InviteSession* session = session_;
        if (method == "CANCEL") {
            if (session->isServerTransaction(ua_.endpoint().findInviteServerTransaction(request))) {
                session->onCancel(incoming);
                return true;
            }
            return false;
        }
        if (request.hasToTag() && session->dialog().matchesRequest(request))
            return session->onDialogRequest(incoming);
    }
    if (method != "INVITE" || request.hasToTag())
        return false;
    onIncomingInvite(incoming);
    return true;
}

void CallLayer::onIncomingInvite(IncomingMessage& incoming) {
    Endpoint& endpoint = ua_.endpoint();
    const SipMessage& request = *incoming.message;
    // Rejections run in order: 480 while shutting down, 486 when the slot is taken or there is no
    // media, 420 for an unsupported Require tag, then the SDP checks.
    if (endpoint.isShuttingDown()) {
        endpoint.respondStateless(incoming, 480);
        return;
    }
    if (session_ || !media()) {
        endpoint.respondStateless(incoming, 486); // one call slot, and it is taken
        return;
    }
    // Every comma-separated Require tag must be among the Supported values, here "timer":
    // "Require: 100rel, timer" gives a 420 naming 100rel in Unsupported.
    for (const QByteArray& required : request.headerValues("Require")) {
        for (const QByteArray& tag : required.split(',')) {
            if (!endpoint.capabilities().values(Capabilities::Supported).contains(tag.trimmed())) {
                auto response = endpoint.createResponse(request, 420);
                endpoint.capabilities().addHeaderTo(*response, Capabilities::Supported);
                response->addHeader("Unsupported", tag.trimmed());
                endpoint.sendResponse(*response);
                return;
            }
        }
    }
    // An INVITE without a body is accepted, but a body must parse and hold an audio stream. The
    // 400 for bad SDP carries a 399 Warning with the local host.
    if (!request.body().isEmpty()) {
        SdpSession offer;
        if (offer.parse(request.body().toStdString()) != Status::Success) {
            auto response = endpoint.createResponse(request, 400, "Bad SDP");
            response->addHeader("Warning", "399 " + endpoint.transport()->localAddress().host +
                                               " \"Bad SDP\"");
            endpoint.sendResponse(*response);
            return;
        }
        if (!offer.audio()) {
            endpoint.respondStateless(incoming, 400, "Missing media in SDP");
            return;
        }
    }
    NameAddr local;
    parseNameAddr(partyWithoutTag(request, false), local);
    InviteSession* session =
        newSession(Dialog::forUas(request, contactFor(local.user), endpoint.newTag()));
    // The call belongs to account 0 when that account is valid, otherwise to -1.
    accId_ = ua_.isAccountValid(Account::kId) ? Account::kId : -1;
    media()->init(CallMedia::Role::Callee);
    ServerTransaction* transaction = endpoint.createServerTransaction(incoming); // sends 100
    // Without a transaction, no answer is sent; the slot is freed and nothing further is done.
    if (!transaction) {
        releaseSlot();
        return;
    }
    Deferrable::HandlerScope scope(*session);
    const int status = session->receiveInvite(incoming, transaction);
    if (status != Status::Success) {
        // InvalidArgument maps to 400 "Bad SDP", NotFound to 400 "Missing media in SDP", and any
        // other failure to 488 with the default reason. The answer goes through the transaction
        // before the slot is freed.
        const int code = status == Status::InvalidArgument ? 400
                         : status == Status::NotFound      ? 400
                                                           : 488;
        auto response = endpoint.createResponse(request, code,
                                                status == Status::NotFound ? "Missing media in SDP"
                                                : code == 400              ? "Bad SDP"
                                                                           : QByteArray());
        transaction->respond(std::move(response));
        releaseSlot();
        return;
    }
    // The sound device is opened if closed and its status is not checked; onIncomingCall is told
    // afterwards.
    if (MediaSubsystem* subsystem = ua_.media();
        subsystem && !subsystem->conference().isSoundOpen())
        subsystem->conference().openSound();
    if (const auto& report = ua_.config().callbacks.onIncomingCall)
        report(accId_, 0, request);
}

bool CallLayer::onResponse(IncomingMessage& incoming) {
    // Responses to INVITEs remembered as abandoned are consumed first. The rest go to the session,
    // or are left unclaimed when no call exists.
    if (abandoned_.onResponse(*incoming.message))
        return true;
    if (!session_)
        return false;
    InviteSession* session = session_;
    return session->onStrayResponse(*incoming.message);
}

} // namespace stack
