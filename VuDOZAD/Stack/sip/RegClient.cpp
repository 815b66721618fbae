// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/RegClient.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Endpoint.h"
#include "VuDOZAD/Stack/sip/HostResolver.h"
#include "VuDOZAD/Stack/sip/SipUri.h"
#include "VuDOZAD/Stack/sip/StackLock.h"

#include <osipparser2/osip_parser.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace stack {

namespace {

// Limits for notice text: the Request-URI is cut to 512 bytes, then the label plus URI is cut to
// 1023 bytes.
constexpr int kMaxNoticeUri = 512;
constexpr int kMaxNotice = 1023;

// A whole non-negative number, or nothing (a non-numeric value counts as absent).
std::optional<int> numberOf(const QByteArray& text) {
    bool ok = false;
    // The text is trimmed before toInt, so " 3600 " gives 3600, while "-5" and "abc" both give
    // nullopt.
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

// user@host:port of a URI, the port defaulting to 5060, for comparing Contacts.
QByteArray uriKey(const osip_uri_t* uri) {
    if (!uri || !uri->host)
        return {};
    const QByteArray port = uri->port && *uri->port ? QByteArray(uri->port) : "5060";
    return QByteArray(uri->scheme ? uri->scheme : "sip").toLower() + ':' +
           QByteArray(uri->username ? uri->username : "") + '@' + QByteArray(uri->host).toLower() +
           ':' + port;
}

QByteArray contactUriKey(const QByteArray& contactValue) {
    osip_contact_t* contact = nullptr;
    if (osip_contact_init(&contact) != OSIP_SUCCESS)
        return {};
    QByteArray key;
    // A Contact that does not parse gives an empty key. init() still appends it, so
    // ourContactKeys_ stays index-aligned with contacts_.
    if (osip_contact_parse(contact, contactValue.constData()) == OSIP_SUCCESS)
        key = uriKey(contact->url);
    osip_contact_free(contact);
    return key;
}

std::optional<int> expiresParam(osip_contact_t* contact) {
    osip_generic_param_t* param = nullptr;
    // An expires parameter that is absent, has no value or is not a non-negative number counts as
    // absent, and grantedExpiration() then falls back to its other sources.
    if (osip_contact_param_get_byname(contact, const_cast<char*>("expires"), &param) !=
            OSIP_SUCCESS ||
        !param || !param->gvalue)
        return std::nullopt;
    return numberOf(param->gvalue);
}

} // namespace

RegClient::RegClient(Endpoint& endpoint, int token, ResultCallback result, NoticeCallback notice)
    : endpoint_(endpoint), token_(token), result_(std::move(result)), notice_(std::move(notice)),
      fromTag_(endpoint.newTag()), callId_(endpoint.newCallId()) {}

RegClient::~RegClient() {
    // Also detaches the refresh look-up thread, which then finds no client when it takes the lock.
    cancelRefresh();
    if (pending_)
        pending_->setHandler({});
    if (freed_)
        freed_(this);
}

int RegClient::create(Endpoint* endpoint, int token, ResultCallback result, NoticeCallback notice,
                      RegClient** place) {
    if (!endpoint || !result || !place)
        return Status::InvalidArgument;
    *place = new RegClient(*endpoint, token, std::move(result), std::move(notice));
    return Status::Success;
}

void RegClient::destroy(RegClient* client) {
    if (!client)
        return;
    // While a request is in flight, the client is only marked. onTransactionState() frees it when
    // that request ends without starting a successor. result_ is cleared first, so the caller gets
    // no further reports.
    client->cancelRefresh();
    client->result_ = {};
    if (client->pending_) {
        client->beingDestroyed_ = true;
        return;
    }
    Deferrable::destroy(client);
}

void RegClient::destroyNow(RegClient* client) {
    if (!client)
        return;
    client->result_ = {};
    // Unlike destroy(), this frees the client at once, and the in-flight request's answer is
    // dropped.
    if (client->pending_)
        client->pending_->setHandler({});
    client->pending_ = nullptr;
    Deferrable::destroy(client);
}

int RegClient::init(const QByteArray& registrarUri, const QByteArray& fromUri,
                    const QByteArray& toUri, const QList<QByteArray>& contacts, int expires) {
    if (registrarUri.isEmpty() || fromUri.isEmpty() || toUri.isEmpty() || contacts.isEmpty())
        return Status::InvalidArgument;
    registrarUri_ = registrarUri;
    fromUri_ = fromUri;
    toUri_ = toUri;
    contacts_ = contacts;
    // The keys are rebuilt in contacts_ order for matching the registrar's Contacts. kept_ is
    // cleared because a cached request no longer matches the new values.
    ourContactKeys_.clear();
    for (const QByteArray& contact : contacts_)
        ourContactKeys_.append(contactUriKey(contact));
    expires_ = expires;
    kept_.clear();
    return Status::Success;
}

void RegClient::setCredentials(const QList<Credential>& credentials,
                               const QList<HostPort>& allowed) {
    auth_.setCredentials(credentials);
    auth_.setAllowedDestinations(allowed);
    // Any change to what goes into the REGISTER discards the kept request, so the next refresh
    // builds a fresh one.
    kept_.clear();
}

void RegClient::setRouteSet(const QList<QByteArray>& routes) {
    routeSet_ = routes;
    kept_.clear();
}

void RegClient::setClientHeaders(const QList<Header>& headers) {
    clientHeaders_ = headers;
    kept_.clear();
}

std::unique_ptr<SipMessage> RegClient::newRequest(int expires, bool withAllow) {
    auto request = SipMessage::createRequest("REGISTER", registrarUri_);
    if (!request)
        return nullptr;
    // `ok` short-circuits: after the first failed addHeader, the remaining calls guarded by `ok
    // &&` are skipped, and the function returns null.
    bool ok = request->addHeader("From", '<' + fromUri_ + ">;tag=" + fromTag_) == 0 &&
              request->addHeader("To", '<' + toUri_ + '>') == 0 &&
              request->addHeader("Call-ID", callId_) == 0;
    request->setCSeq(++cseq_, "REGISTER");
    for (const QByteArray& route : routeSet_)
        ok = ok && request->addHeader("Route", route) == 0;
    for (const QByteArray& contact : contacts_)
        ok = ok && request->addHeader("Contact", contact) == 0;
    ok = ok && request->addHeader("Expires", QByteArray::number(expires)) == 0;
    if (withAllow)
        endpoint_.capabilities().addHeaderTo(*request, Capabilities::Allow);
    for (const Header& header : clientHeaders_)
        ok = ok && request->addHeader(header.first, header.second) == 0;
    return ok ? std::move(request) : nullptr;
}

int RegClient::buildRegister(bool autoRefresh, std::unique_ptr<SipMessage>& out) {
    autoRefresh_ = autoRefresh;
    currentOp_ = Op::Register;
    kept_.clear(); // its successor is kept once accepted
    out = newRequest(expires_, true);
    // A null request from newRequest() becomes InvalidMessage for the caller.
    return out ? Status::Success : Status::InvalidMessage;
}

int RegClient::buildUnregister(std::unique_ptr<SipMessage>& out) {
    // The refresh timer is cancelled first, so it cannot re-register after the unregister. The
    // request carries Expires 0 and no Allow header.
    cancelRefresh();
    currentOp_ = Op::Unregister;
    kept_.clear();
    out = newRequest(0, false);
    return out ? Status::Success : Status::InvalidMessage;
}

int RegClient::send(std::unique_ptr<SipMessage> request) {
    return sendPrinted(std::move(request), {});
}

int RegClient::sendPrinted(std::unique_ptr<SipMessage> request, QByteArray printed) {
    if (!request)
        return Status::InvalidArgument;
    if (pending_) { // the newer request wins; the older one is neither answered nor resent
        ClientTransaction* older = pending_;
        pending_ = nullptr;
        older->abandon();
    }
    pendingBytes_.clear();
    // cseq_ is raised to the request's CSeq, so a request numbered elsewhere still leaves later
    // requests with higher numbers.
    cseq_ = std::max(cseq_, request->cseq());
    // If no destination is found, nothing is sent and pending_ stays null.
    if (const int status = endpoint_.requestDestination(*request, lastDestination_);
        status != Status::Success)
        return status;
    ClientTransaction::ResponseHandler handler = [this](ClientTransaction& transaction,
                                                        const SipMessage& response) {
        onTransactionState(transaction, response);
    };
    // Kept bytes are sent as they are. pendingBytes_ stays empty on this path, so a 2xx to this
    // request leaves kept_ unchanged.
    if (!printed.isEmpty()) {
        return endpoint_.sendPrintedRequest(std::move(request), std::move(printed),
                                            std::move(handler), &pending_);
    }
    // Only this path passes pendingBytes_, the bytes that a 2xx later stores in kept_.
    return endpoint_.sendRequest(std::move(request), std::move(handler), &pending_, &pendingBytes_);
}

void RegClient::notice(const char* label, const SipMessage& request) const {
    if (!notice_)
        return; // no one to tell: not even formatted
    notice_((QByteArray(label) + request.requestUri().left(kMaxNoticeUri)).left(kMaxNotice));
}

void RegClient::onTransactionState(ClientTransaction& transaction, const SipMessage& response) {
    const int code = response.statusCode();
    // Provisional responses are ignored. So are finals to a request that a newer send has
    // replaced, because pending_ no longer points to it.
    if (code < 200 || &transaction != pending_)
        return;
    // pending_ is cleared before handling, so a resend below sets a new pending_, and finish()
    // waits for it.
    pending_ = nullptr;
    HandlerScope scope(*this);
    const auto finish = [this] {
        if (beingDestroyed_ && !pending_)
            Deferrable::destroy(this); // freed when this handler returns
    };
    const QByteArray reason = response.reasonPhrase();
    if (code == 301) { // the account follows it; nothing of ours changes
        report({Status::Success, code, reason, &response, -1, {}});
        finish();
        return;
    }
    // A challenge is answered with credentials and resent, even while the client is being
    // destroyed. Only a failed answer or send is reported, with the failing status.
    if (code == 401 || code == 407) {
        int status = Status::Success;
        if (!resendAfterChallenge(transaction, response, status))
            report({status, code, reason, &response, -1, {}});
        finish();
        return;
    }
    // From here on, a client being destroyed stops: it makes no 423 retry, schedules no refresh
    // and reports nothing.
    if (beingDestroyed_) {
        finish();
        return;
    }
    // A successful 423 resend reports nothing. If the resend is refused, the 423 is reported like
    // any other final response below.
    if (code == 423 && currentOp_ == Op::Register && resendAfter423(transaction, response))
        return;
    if (code / 100 == 2) {
        QList<QByteArray> contacts;
        // An unregister reports expiration 0 and no Contacts.
        const int expiration =
            currentOp_ == Op::Unregister ? 0 : grantedExpiration(response, contacts);
        // The flag is reset, so a later 423 without Min-Expires can again try kRetryExpires once.
        tried3601_ = false;
        // The request is kept for reuse only after a register that was granted a positive
        // expiration and was sent from freshly printed bytes.
        if (currentOp_ == Op::Register && expiration > 0 && !pendingBytes_.isEmpty())
            kept_.keep(transaction.request(), pendingBytes_, allowValues());
        pendingBytes_.clear();
        if (autoRefresh_ && expiration > 0)
            scheduleRefresh(expiration);
        report({Status::Success, code, reason, &response, expiration, contacts});
        return;
    }
    // Other final responses are reported as Success with their SIP code and expiration -1.
    report({Status::Success, code, reason, &response, -1, {}});
}

bool RegClient::resendAfterChallenge(ClientTransaction& transaction, const SipMessage& response,
                                     int& status) {
    std::unique_ptr<SipMessage> retry;
    status =
        auth_.answerChallenge(transaction.request(), response, transaction.destination(), retry);
    if (status != Status::Success)
        return false;
    notice("after recv 401,register to server with authinfo:", *retry);
    status = send(std::move(retry));
    return status == Status::Success;
}

bool RegClient::resendAfter423(ClientTransaction&, const SipMessage& response) {
    // Example: with expires_ 60, a Min-Expires of 3600 sets expires_ to 3600 and re-registers. A
    // Min-Expires at or below expires_ gives up, which prevents a loop.
    const std::optional<int> minExpires = numberOf(response.header("Min-Expires"));
    if (minExpires) {
        if (*minExpires <= expires_)
            return false;
        expires_ = *minExpires;
    } else {
        // Without Min-Expires, kRetryExpires is tried only once until a 2xx resets the flag.
        if (tried3601_)
            return false;
        tried3601_ = true;
        expires_ = kRetryExpires;
    }
    std::unique_ptr<SipMessage> retry;
    if (buildRegister(autoRefresh_, retry) != Status::Success)
        return false;
    notice("after recv 423,register to server:", *retry);
    return send(std::move(retry)) == Status::Success;
}

int RegClient::grantedExpiration(const SipMessage& response, QList<QByteArray>& contacts) const {
    contacts = response.headerValues("Contact");
    const QList<QByteArray>& ours = ourContactKeys_;
    osip_message_t* msg = response.osip();
    const int count = osip_list_size(&msg->contacts);
    bool matched = false;
    std::optional<int> lowest;
    // Takes the lowest expires parameter among the Contacts whose key matches one of ours.
    // Example: ours is sip:a@h:5060, and the response has a@h;expires=120 and a@h:5062;expires=60;
    // only the first matches, giving 120.
    for (int i = 0; i < count; ++i) {
        auto* contact = static_cast<osip_contact_t*>(osip_list_get(&msg->contacts, i));
        if (!ours.contains(uriKey(contact->url)))
            continue;
        matched = true;
        if (const std::optional<int> value = expiresParam(contact))
            lowest = lowest ? std::min(*lowest, *value) : *value;
    }
    // When none match but the registrar returned as many Contacts as we sent, the first Contact's
    // expires parameter is used.
    if (!matched && count > 0 && count == contacts_.size())
        lowest = expiresParam(static_cast<osip_contact_t*>(osip_list_get(&msg->contacts, 0)));
    if (lowest)
        return *lowest;
    // Falls back to the Expires header, then to expires_ when positive, else to
    // kDefaultExpiration.
    if (const std::optional<int> header = numberOf(response.header("Expires")))
        return *header;
    return expires_ > 0 ? expires_ : kDefaultExpiration;
}

void RegClient::scheduleRefresh(int expiration) {
    cancelRefresh();
    // Example, taking delayBeforeRefresh_ as 5: a grant of 600 gives 595, which is capped at
    // expires_ when smaller, floored at kMinRefreshDelay and converted to milliseconds.
    int delay = expiration - delayBeforeRefresh_;
    if (expires_ > 0 && delay > expires_)
        delay = expires_;
    delay = std::max(delay, kMinRefreshDelay);
    refreshTimer_ = endpoint_.timers().schedule(qint64(delay) * 1000, [this] { onRefreshTimer(); });
}

void RegClient::cancelRefresh() {
    if (refreshTimer_ != TimerHeap::NoTimer)
        endpoint_.timers().cancel(refreshTimer_);
    refreshTimer_ = TimerHeap::NoTimer;
    // The look-up thread reads `client` under the stack lock, so clearing it here makes a running
    // look-up end without refreshing.
    if (refreshLookup_)
        refreshLookup_->client = nullptr;
    refreshLookup_.reset();
}

QByteArray RegClient::destinationHost() const {
    NameAddr first;
    // The first Route if there is one, else the registrar. An unparsable URI gives an empty host,
    // and onRefreshTimer() then refreshes at once.
    const QByteArray& uri = routeSet_.isEmpty() ? registrarUri_ : routeSet_.first();
    return parseNameAddr(uri, first) ? first.host : QByteArray();
}

void RegClient::onRefreshTimer() {
    refreshTimer_ = TimerHeap::NoTimer;
    const QByteArray host = destinationHost();
    if (host.isEmpty() || resolvesAtOnce(host)) {
        refresh();
        return;
    }
    // The name is looked up without the stack lock; the refresh's own look-up then answers
    // from memory, whether the name resolved or not.
    auto lookup = std::make_shared<RefreshLookup>(RefreshLookup{this});
    refreshLookup_ = lookup;
    // The thread holds its own shared_ptr, so the RefreshLookup outlives the client. The name
    // look-up runs unlocked, and the client is read only after StackLock is taken.
    std::thread([lookup, host] {
        QByteArray address;
        lookUpHostName(host, address);
        StackLock lock;
        if (RegClient* client = lookup->client) {
            client->refreshLookup_.reset();
            client->refresh();
        }
    }).detach();
}

void RegClient::refresh() {
    HandlerScope scope(*this);
    int status = Status::Success;
    // The kept request is tried first. A new register with answerFromMemory() is built only when
    // sendKept() declines.
    if (!sendKept(status)) {
        std::unique_ptr<SipMessage> request;
        status = buildRegister(true, request);
        if (status == Status::Success) {
            // The registrar's last challenge answered up front: one round trip while its nonce
            // holds, a challenge as before once it does not.
            HostPort destination;
            if (endpoint_.requestDestination(*request, destination) == Status::Success)
                auth_.answerFromMemory(*request, destination);
            notice("sip reg refresh,register to server:", *request);
            status = send(std::move(request));
        }
    }
    // A failure with no response is reported as 400 with the status text.
    if (status != Status::Success)
        report({status, 400, Status::text(status), nullptr, -1, {}});
}

bool RegClient::sendKept(int& status) {
    const Transport* transport = endpoint_.transport();
    HostPort destination;
    // The kept request is reused only while its Via sent-by equals the transport's current local
    // address and its destination still resolves.
    if (kept_.isEmpty() || !transport ||
        kept_.request()->viaSentBy() != transport->localAddress() ||
        endpoint_.requestDestination(*kept_.request(), destination) != Status::Success)
        return false;
    QByteArray printed;
    auto request =
        kept_.next(cseq_ + 1, endpoint_.newBranch(), auth_, destination, allowValues(), printed);
    if (!request)
        return false;
    autoRefresh_ = true;
    currentOp_ = Op::Register;
    notice("sip reg refresh,register to server:", *request);
    status = sendPrinted(std::move(request), std::move(printed));
    // True even when the send failed: the failure is in `status`, and refresh() does not rebuild.
    return true;
}

const QList<QByteArray>& RegClient::allowValues() const {
    return endpoint_.capabilities().values(Capabilities::Allow);
}

void RegClient::report(const Result& result) {
    // Nothing is reported once result_ is cleared or the client is being destroyed.
    if (result_ && !beingDestroyed_) {
        const ResultCallback callback = result_; // the callback may destroy this client
        callback(*this, result);
    }
}

} // namespace stack
