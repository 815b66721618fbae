// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/ua/Account.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/HostResolver.h"
#include "VuDOZAD/Stack/sip/SipUri.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

#include <osipparser2/osip_parser.h>

#include <QElapsedTimer>
#include <thread>

namespace stack {

namespace {

const QString kSender = QStringLiteral("Account");

// Reports the title and status under the "Account" sender and hands the status back, so callers
// can report and return in one step.
int fail(const char* title, int status) {
    reportError(kSender, QString::fromLatin1(title), status);
    return status;
}

} // namespace

Account::~Account() {
    cancelRedirectLookup();
    if (client_)
        RegClient::destroyNow(client_);
    // The list is copied and emptied first. Each client's freed hook would remove it from
    // retiring_, so the hook is cleared before the client is destroyed, and destruction never
    // edits the list being walked.
    const QList<RegClient*> left = retiring_;
    retiring_.clear();
    for (RegClient* client : left) {
        client->setFreedHook({});
        RegClient::destroyNow(client);
    }
}

// Resets the one slot under the lock. valid_ stays false until both URIs verify, so a failed add
// leaves no usable account; registration, when asked for, starts only after the locked block ends.
int Account::add(const AccountConfig& config, bool isDefault, int* id) {
    {
        StackLock lock;
        valid_ = false;
        cancelRedirectLookup();
        if (client_) { // slot 0 is reused as it is: nothing is un-registered
            retire(client_);
            client_ = nullptr;
        }
        config_ = config;
        if (!config_.regUri.isEmpty()) {
            // Defaults apply only to an account that registers: a regTimeout of 0 becomes 300
            // seconds, and a zero refresh delay becomes RegClient::kMinRefreshDelay.
            if (config_.regTimeout == 0)
                config_.regTimeout = 300;
            if (config_.regDelayBeforeRefresh == 0)
                config_.regDelayBeforeRefresh = RegClient::kMinRefreshDelay;
        }
        int status = verifySipUrl(config_.id);
        if (status == Status::Success && !config_.regUri.isEmpty())
            status = verifySipUrl(config_.regUri);
        if (status != Status::Success)
            return fail("Error adding account", status);
        // The configured proxies serve as the route set until a 2xx brings a Service-Route.
        // redirects_ restarts at 0, so redirectLimit counts 301s within this add().
        routeSet_ = config_.proxy;
        contact_.clear();
        lastCode_ = 0;
        lastText_.clear();
        regLastErr_ = 0;
        expires_ = -1;
        redirects_ = 0;
        redirecting_ = false;
        valid_ = true;
        isDefault_ = isDefault;
        if (id)
            *id = kId;
        count_ = 1; // set, never incremented: there is one slot
    }
    if (!config_.regUri.isEmpty() && config_.registerOnAccAdd)
        setRegistration(kId, true);
    return Status::Success;
}

// Builds the REGISTER client from config_, with onRegResult and forwardNotice as its hooks. On any
// failure the half-built client is destroyed and client_ is left untouched; a missing transport
// gives NoTransport, an unparsable account id InvalidUri.
int Account::createClient() {
    RegClient* client = nullptr;
    int status = RegClient::create(
        &ua_.endpoint(), kId,
        [this](RegClient& c, const RegClient::Result& result) { onRegResult(c, result); },
        [this](const QByteArray& text) { forwardNotice(text); }, &client);
    if (status != Status::Success)
        return status;
    NameAddr id;
    const Transport* transport = ua_.endpoint().transport();
    if (!transport || !parseNameAddr(config_.id, id)) {
        RegClient::destroyNow(client);
        return transport ? Status::InvalidUri : Status::NoTransport;
    }
    // With user alice and useRfc5626 set, the contact is "<sip:alice@", then the transport's local
    // address, then ";ob>"; an id with no user part drops "alice@".
    const QByteArray user = id.user.isEmpty() ? QByteArray() : id.user + '@';
    contact_ =
        "<sip:" + user + transport->localAddress().toString() + (config_.useRfc5626 ? ";ob>" : ">");
    // The account id serves as both From and To; contact_ is cleared on failure so no stale
    // contact remains.
    status = client->init(config_.regUri, config_.id, config_.id, {contact_}, config_.regTimeout);
    if (status != Status::Success) {
        RegClient::destroyNow(client);
        contact_.clear();
        return status;
    }
    // allowedDestinations is read here, so a followed redirect must append its target before this
    // client is built.
    client->setCredentials(config_.credentials, config_.allowedDestinations);
    client->setRouteSet(config_.proxy);
    client->setDelayBeforeRefresh(config_.regDelayBeforeRefresh);
    // RFC 5626 "outbound" and "path" are never advertised: the one transport is UDP.
    QList<RegClient::Header> headers;
    if (!ua_.config().userAgent.isEmpty())
        headers.append({"User-Agent", ua_.config().userAgent});
    if (!ua_.config().quserAgent.isEmpty())
        headers.append({"QUser-Agent", ua_.config().quserAgent});
    client->setClientHeaders(headers);
    client_ = client;
    return Status::Success;
}

int Account::setRegistration(int id, bool renew) {
    if (id != kId)
        return Status::InvalidArgument;
    StackLock lock;
    if (!valid_)
        return Status::InvalidOperation;
    // Cleared before building, so a failed attempt leaves no destination recorded; send() fills it
    // only after a successful send.
    regTransport_ = {};
    std::unique_ptr<SipMessage> request;
    int status = Status::Success;
    if (renew) {
        // Registering creates the client on demand, but un-registering needs one already made and
        // gives InvalidOperation otherwise.
        if (!client_) {
            status = createClient();
            if (status != Status::Success)
                return fail("Unable to create registration", status);
        }
        if (!client_)
            return Status::InvalidOperation;
        status = client_->buildRegister(true, request);
    } else {
        if (!client_)
            return Status::InvalidOperation;
        status = client_->buildUnregister(request);
    }
    if (status != Status::Success)
        return fail("Unable to create/send REGISTER", status);
    forwardNotice("register to server:" + request->requestUri().left(512));
    return send(std::move(request), renew);
}

int Account::send(std::unique_ptr<SipMessage> request, bool renew) {
    const int status = client_->send(std::move(request));
    if (status != Status::Success)
        return fail("Unable to create/send REGISTER", status);
    regTransport_ = client_->lastDestination();
    if (const auto& started = ua_.config().callbacks.onRegStarted)
        started(kId, renew);
    return Status::Success;
}

// goAway false takes the ordinary un-register path, with its notice; goAway true sends the
// un-register carrying "QBackground: 1" and sends no notice.
int Account::sendUnregister(bool goAway) {
    if (!goAway)
        return setRegistration(kId, false);
    regTransport_ = {};
    if (!client_)
        return Status::InvalidOperation;
    std::unique_ptr<SipMessage> request;
    int status = client_->buildUnregister(request);
    if (status == Status::Success)
        status = request->addHeader("QBackground", "1");
    if (status != Status::Success)
        return fail("Unable to create/send REGISTER", status);
    return send(std::move(request), false); // no notice for the go-away
}

int Account::goAway(int id) {
    if (id != kId)
        return Status::InvalidArgument;
    StackLock lock;
    if (!valid_)
        return Status::InvalidOperation;
    return sendUnregister(true);
}

// goaway 1 sends the go-away un-register and any other value the ordinary one. Its status is
// ignored and Success is returned; once client_ is null, the retired client's answer fails the
// check at the top of onRegResult.
int Account::remove(int id, int goaway) {
    if (id != kId)
        return Status::InvalidArgument;
    StackLock lock;
    if (client_) {
        sendUnregister(goaway == 1);
        retire(client_); // its answer is never reported
        client_ = nullptr;
    }
    forgetRegistration();
    return Status::Success;
}

// Drops the account without sending anything: the client is destroyed at once instead of being
// retired.
int Account::clear(int id) {
    if (id != kId)
        return Status::InvalidArgument;
    StackLock lock;
    if (client_) {
        RegClient::destroyNow(client_);
        client_ = nullptr;
    }
    forgetRegistration();
    return Status::Success;
}

// config_, routeSet_ and the last result are kept; only validity, contact, destination, count and
// the default flag reset, so info() fails until the next add().
void Account::forgetRegistration() {
    cancelRedirectLookup();
    valid_ = false;
    contact_.clear();
    regTransport_ = {};
    count_ = 0;
    isDefault_ = false;
}

int Account::info(int id, AccountInfo& out) const {
    StackLock lock;
    if (!isValid(id))
        return Status::InvalidArgument;
    out = AccountInfo{};
    out.id = kId;
    out.isDefault = isDefault_;
    out.accUri = config_.id;
    out.hasRegistration = !config_.regUri.isEmpty();
    out.expires = expires_;
    // With a registrar, this gives the last answer's code and text, or 100 "In Progress" before
    // any answer; without one, status stays 0 with empty text.
    if (lastCode_ && out.hasRegistration) {
        out.status = lastCode_;
        out.statusText = lastText_;
    } else if (out.hasRegistration) {
        out.status = 100;
        out.statusText = "In Progress";
    }
    out.regLastErr = regLastErr_;
    out.redirecting = redirecting_;
    return Status::Success;
}

// A client with no pending request is not tracked. A pending one stays in retiring_ until its
// freed hook removes it, and shutdown() waits for that.
void Account::retire(RegClient* client) {
    if (client->isPending()) { // kept until its answer; freed by the stack teardown at the latest
        retiring_.append(client);
        client->setFreedHook([this](RegClient* freed) { retiring_.removeAll(freed); });
    }
    RegClient::destroy(client);
}

void Account::forwardNotice(const QByteArray& text) const {
    if (const auto& onRegSend = ua_.config().callbacks.onRegSend)
        onRegSend(text);
}

// Answers from any client other than the current one are dropped. client_ is nulled before
// redirect() so that following the 301 builds a new client for the new regUri.
void Account::onRegResult(RegClient& client, const RegClient::Result& result) {
    StackLock lock;
    if (&client != client_)
        return;
    redirecting_ = false;
    if (result.status != Status::Success) {
        reportError(kSender, QStringLiteral("SIP registration error"), result.status);
        retire(client_);
        client_ = nullptr;
        contact_.clear();
    } else if (result.code >= 300) {
        retire(client_);
        client_ = nullptr;
        contact_.clear();
        if (result.code == 301)
            redirect(result);
    } else if (result.code / 100 == 2) {
        // A 2xx granting no time ends the registration; otherwise the registrar's outbound support
        // and Service-Route are kept. A final non-2xx always drops the client.
        if (result.expiration < 1) { // un-registered
            retire(client_);
            client_ = nullptr;
            contact_.clear();
        } else if (result.response) {
            outbound_ = result.response->header("Supported").contains("outbound");
            routeSet_ = result.response->headerValues("Service-Route");
        }
        // No public-address check, keep-alive, PUBLISH or message-waiting subscription.
    }
    // These fields are recorded after a synchronous redirect too, so the 301 itself is reported,
    // with redirecting_ telling whether it was followed.
    lastCode_ = result.code;
    lastText_ = result.reason;
    regLastErr_ = result.status;
    expires_ = result.expiration;
    reportRegState();
}

// Follows the first Contact of a 301 only when it is a sip or sips URI with a host. Only the host
// and port are kept, rebuilt as a plain sip URI.
void Account::redirect(const RegClient::Result& result) {
    if (!result.response)
        return;
    osip_contact_t* contact = nullptr;
    if (osip_message_get_contact(result.response->osip(), 0, &contact) < 0 || !contact ||
        !contact->url || !contact->url->host)
        return;
    const QByteArray scheme = QByteArray(contact->url->scheme ? contact->url->scheme : "");
    if (scheme.compare("sip", Qt::CaseInsensitive) != 0 &&
        scheme.compare("sips", Qt::CaseInsensitive) != 0)
        return;
    // With the default limit of 5, the sixth consecutive 301 within one add() is not followed.
    if (redirects_ >= config_.redirectLimit)
        return; // past the cap the 301 is the account's result
    const QByteArray host = contact->url->host;
    bool numeric = false;
    // A missing, non-numeric or out-of-range port falls back: a Contact of
    // "sip:reg2.example.net:99999" gives "sip:reg2.example.net:" followed by kDefaultSipPort.
    int port = QByteArray(contact->url->port ? contact->url->port : "").toInt(&numeric);
    if (!numeric || port <= 0 || port > 65535)
        port = kDefaultSipPort; // the default port of UDP, the transport it came on
    const QByteArray regUri = "sip:" + host + ':' + QByteArray::number(port);
    if (regUri.isEmpty() || verifySipUrl(regUri) != Status::Success)
        return;
    config_.regUri = regUri;
    ++redirects_;
    forwardNotice("after recv 301,start redirect...");
    // When resolvesAtOnce holds for the host, the new REGISTER goes out here; otherwise the name
    // is resolved on a thread.
    if (resolvesAtOnce(host)) { // followed before the 301 is reported
        HostPort target;
        resolveHostPort(host, quint16(port), target);
        redirecting_ = followRedirect(target);
        return;
    }
    redirecting_ = true; // the 301 is reported as a redirect under way
    lookUpRedirect(host, quint16(port));
}

// The worker resolves without the lock, then takes it and follows only if the shared record still
// points at this account. cancelRedirectLookup nulls that pointer, so a lookup outlived by a
// re-add, removal or destruction does nothing; the shared_ptr keeps the record alive for the
// thread.
void Account::lookUpRedirect(const QByteArray& host, quint16 port) {
    cancelRedirectLookup();
    auto lookup = std::make_shared<RedirectLookup>(RedirectLookup{this});
    redirectLookup_ = lookup;
    std::thread([lookup, host, port] {
        HostPort target;
        if (resolveHostPort(host, port, target) != Status::Success)
            target = {};
        StackLock lock;
        if (Account* account = lookup->account) {
            account->redirectLookup_.reset();
            account->redirecting_ = account->followRedirect(target);
            if (!account->redirecting_)
                account->reportRegState(); // the 301 stands as the result
        }
    }).detach();
}

void Account::cancelRedirectLookup() {
    StackLock lock;
    if (redirectLookup_)
        redirectLookup_->account = nullptr;
    redirectLookup_.reset();
}

// Adds the target to the credential destinations once, before setRegistration builds the client
// that reads them. Returns true only when the target is valid and the REGISTER went out.
bool Account::followRedirect(const HostPort& target) {
    if (target.isValid() && !config_.allowedDestinations.contains(target))
        config_.allowedDestinations.append(target);
    // The REGISTER's own look-up answers from memory now; a name that did not resolve is not
    // looked up again under the lock.
    return target.isValid() && setRegistration(kId, true) == Status::Success;
}

void Account::reportRegState() const {
    const Callbacks& callbacks = ua_.config().callbacks;
    if (callbacks.onRegState)
        callbacks.onRegState(kId);
    if (callbacks.onRegState2)
        callbacks.onRegState2(kId, lastCode_);
}

// Un-registers only a valid account that has a client. It then polls events in 10 ms steps until
// every retired pending client is freed or UserAgent::kUnregisterWaitMs has passed.
void Account::shutdown() {
    StackLock lock;
    if (valid_ && client_) {
        setRegistration(kId, false);
        retire(client_);
        client_ = nullptr;
    }
    QElapsedTimer waited;
    waited.start();
    while (!retiring_.isEmpty() && waited.elapsed() < UserAgent::kUnregisterWaitMs)
        ua_.pollEvents(10);
}

} // namespace stack
