// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Endpoint.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/ClientInviteTransaction.h"
#include "VuDOZAD/Stack/sip/ClientNonInviteTransaction.h"
#include "VuDOZAD/Stack/sip/ServerInviteTransaction.h"
#include "VuDOZAD/Stack/sip/ServerNonInviteTransaction.h"
#include "VuDOZAD/Stack/sip/StackLock.h"

#include <osipparser2/osip_parser.h>

#include <QRandomGenerator>
#include <algorithm>
#include <limits>
#include <poll.h>

namespace stack {

namespace {

// Fills bytes/4 random 32-bit words and prints them as hex, two characters per byte: 8, 12 and 16
// bytes give 16, 24 and 32 characters.
QByteArray randomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toHex();
}

quint16 portOf(const char* text) {
    // A missing port gives 0, which callers read as "no port given".
    return quint16(text ? std::atoi(text) : 0);
}

// A request leaves only as something our own parser reads back; InvalidMessage (reported)
// for anything else, so no peer gets a request line or header we would refuse ourselves.
int checkReadable(const TxData& printed) {
    // The exact bytes that would go out are parsed, so what is checked is what is sent.
    if (SipMessage::parse(printed.bytes.constData(), int(printed.bytes.size())))
        return Status::Success;
    reportError("Endpoint", "Refusing to send a malformed request", Status::InvalidMessage);
    return Status::InvalidMessage;
}

} // namespace

Endpoint::Endpoint(const Clock& clock, TransactionTimers timers)
    : clock_(clock), timers_(clock), timerConfig_(timers) {
    // Only a thread in (or committed to) its wait needs telling: the one doing the work
    // computes its next wait after the work, with the new timer in view.
    timers_.setEarliestChanged([this] {
        if (waiters_ > 0)
            wake_.notify();
    });
}

Endpoint::~Endpoint() {
    // The table is emptied before any delete, so a lookup or forget() during a destructor finds no
    // freed entry.
    const auto pending = transactions_.values();
    transactions_.clear();
    for (Transaction* transaction : pending)
        delete transaction;
}

void Endpoint::setTransport(std::unique_ptr<Transport> transport) {
    transport_ = std::move(transport);
    if (transport_) {
        // The transport calls back for each datagram it reads; readPending() runs under the stack
        // lock in handleEvents(), so receive() does too.
        transport_->setReceiver([this](char* data, int size, const sockaddr_in& source) {
            receive(data, size, source);
        });
    }
    wake_.notify(); // a waiting worker watches the new socket
}

void Endpoint::registerModule(Module& module) {
    // Registering a module twice has no effect.
    if (std::find(modules_.begin(), modules_.end(), &module) != modules_.end())
        return;
    // upper_bound keeps modules ascending by priority and puts a newcomer after those of equal
    // priority, so among equals the first registered is asked first.
    const auto at = std::upper_bound(
        modules_.begin(), modules_.end(), &module,
        [](const Module* a, const Module* b) { return a->priority() < b->priority(); });
    modules_.insert(at, &module);
}

void Endpoint::unregisterModule(Module& module) {
    modules_.erase(std::remove(modules_.begin(), modules_.end(), &module), modules_.end());
}

int Endpoint::sendRequest(std::unique_ptr<SipMessage> request,
                          ClientTransaction::ResponseHandler handler, ClientTransaction** created,
                          QByteArray* sentBytes) {
    // Reset first, so every failure path leaves the caller a null pointer.
    if (created)
        *created = nullptr;
    // An ACK never gets a client transaction; sendStateless() sends the ACK of a 2xx.
    if (!request || !request->isRequest() || request->method() == "ACK")
        return Status::InvalidArgument;
    if (!transport_)
        return Status::NoTransport;
    // Only a request without any Via gets ours: rport asks the peer to answer to the source port,
    // and the fresh branch sets the transaction apart from earlier ones.
    if (request->viaCount() == 0) {
        request->pushVia("SIP/2.0/UDP " + transport_->localAddress().toString() +
                         ";rport;branch=" + newBranch());
    }
    if (!request->hasHeader("Max-Forwards"))
        request->addHeader("Max-Forwards", "70");
    HostPort destination;
    // Resolved before anything else is kept, so an unresolvable Route or Request-URI fails with no
    // transaction.
    if (const int status = requestDestination(*request, destination); status != Status::Success)
        return status;
    TxData printed{request->print(), false};
    if (printed.bytes.size() > Transport::kMaxDatagram)
        return Status::MessageTooLong;
    if (const int status = checkReadable(printed); status != Status::Success)
        return status;
    // Filled only after every check has passed.
    if (sentBytes)
        *sentBytes = printed.bytes;
    startClientTransaction(std::move(request), std::move(printed), destination, std::move(handler),
                           created);
    return Status::Success;
}

int Endpoint::sendPrintedRequest(std::unique_ptr<SipMessage> request, QByteArray printed,
                                 ClientTransaction::ResponseHandler handler,
                                 ClientTransaction** created) {
    if (created)
        *created = nullptr;
    // Unlike sendRequest() nothing is added and the bytes are not parsed again, so the request
    // must arrive with its Via already in what the caller printed.
    if (!request || !request->isRequest() || request->methodView() == "ACK" ||
        request->viaCount() == 0)
        return Status::InvalidArgument;
    if (!transport_)
        return Status::NoTransport;
    HostPort destination;
    if (const int status = requestDestination(*request, destination); status != Status::Success)
        return status;
    if (printed.size() > Transport::kMaxDatagram)
        return Status::MessageTooLong;
    // The caller's bytes go out unchanged; the request object only decides the destination, the
    // kind of transaction and its key.
    startClientTransaction(std::move(request), TxData{std::move(printed), false}, destination,
                           std::move(handler), created);
    return Status::Success;
}

void Endpoint::startClientTransaction(std::unique_ptr<SipMessage> request, TxData printed,
                                      const HostPort& destination,
                                      ClientTransaction::ResponseHandler handler,
                                      ClientTransaction** created) {
    ClientTransaction* transaction = nullptr;
    // INVITE gets the INVITE client state machine; every other method gets the non-INVITE one.
    if (request->methodView() == "INVITE") {
        transaction =
            new ClientInviteTransaction(*this, std::move(request), std::move(printed), destination);
    } else {
        transaction = new ClientNonInviteTransaction(*this, std::move(request), std::move(printed),
                                                     destination);
    }
    // Table entry, handler and `created` are all in place before start(), so whatever the first
    // send triggers (a 503 timer, a later response) finds them.
    transactions_.insert(transaction->key(), transaction);
    transaction->setHandler(std::move(handler));
    if (created)
        *created = transaction;
    transaction->start();
}

// Same destination rule and parse check as sendRequest(), but no Via is added and no transaction
// keeps it; a transport error is returned directly.
int Endpoint::sendStateless(const SipMessage& request) {
    HostPort destination;
    if (const int status = requestDestination(request, destination); status != Status::Success)
        return status;
    TxData printed{request.print(), false};
    if (const int status = checkReadable(printed); status != Status::Success)
        return status;
    return transmit(printed, destination);
}

int Endpoint::requestDestination(const SipMessage& request, HostPort& out) const {
    osip_message_t* msg = request.osip();
    // The first Route wins over the Request-URI; only its host and port are used, and a missing
    // port goes on as 0.
    const auto* route = static_cast<osip_route_t*>(osip_list_get(&msg->routes, 0));
    const osip_uri_t* uri = route ? route->url : msg->req_uri;
    if (!uri || !uri->host)
        return Status::InvalidUri;
    return resolveHostPort(QByteArray(uri->host), portOf(uri->port), out);
}

std::unique_ptr<SipMessage> Endpoint::createResponse(const SipMessage& request, int code,
                                                     const QByteArray& reason) const {
    auto response = SipMessage::createResponse(request, code, reason);
    // 100 Trying gets no To tag, and a tag already on the request's To (an in-dialog request) is
    // kept.
    if (response && code > 100 && response->toTag().isEmpty())
        response->setToTag(newTag());
    return response;
}

int Endpoint::respondStateless(const IncomingMessage& request, int code, const QByteArray& reason) {
    const auto response = createResponse(*request.message, code, reason);
    // NoMemory whenever no response could be built.
    return response ? sendResponse(*response) : Status::NoMemory;
}

int Endpoint::sendResponse(const SipMessage& response) {
    HostPort destination;
    if (const int status = responseDestination(response, destination); status != Status::Success)
        return status;
    TxData printed{response.print(), false};
    return transmit(printed, destination);
}

int Endpoint::responseDestination(const SipMessage& response, HostPort& out) const {
    const HostPort sentBy = response.viaSentBy();
    if (!sentBy.isValid())
        return Status::InvalidMessage;
    const QByteArray received = response.viaParam("received");
    const QByteArray host = received.isEmpty() ? sentBy.host : received;
    const quint16 rport = portOf(response.viaParam("rport").constData());
    return resolveHostPort(host, rport ? rport : sentBy.port, out);
}

ServerTransaction* Endpoint::createServerTransaction(const IncomingMessage& request) {
    const QByteArray key = Transaction::makeKey(false, *request.message);
    // A taken key means a transaction already owns this request, and an ACK never gets a server
    // transaction.
    if (transactions_.contains(key) || request.message->method() == "ACK")
        return nullptr;
    // The transaction keeps its own clone, since the incoming message ends with the receive() call
    // that parsed it.
    auto copy = request.message->clone();
    if (!copy)
        return nullptr;
    if (request.message->method() == "INVITE") {
        auto* transaction = new ServerInviteTransaction(*this, std::move(copy));
        // An empty key keeps the transaction out of the table, so no retransmission or CANCEL can
        // find it.
        if (!key.isEmpty())
            transactions_.insert(key, transaction);
        // Only the INVITE transaction is started here; the non-INVITE one waits for the module's
        // answer.
        transaction->start();
        return transaction;
    }
    auto* transaction = new ServerNonInviteTransaction(*this, std::move(copy));
    if (!key.isEmpty())
        transactions_.insert(key, transaction);
    return transaction;
}

ServerInviteTransaction* Endpoint::findInviteServerTransaction(const SipMessage& cancel) const {
    QByteArray key = Transaction::makeKey(false, cancel);
    if (key.isEmpty())
        return nullptr;
    // The method follows the last '|', so cutting after it and appending INVITE turns the CANCEL's
    // key into the key of the INVITE it cancels.
    key.truncate(key.lastIndexOf('|') + 1);
    // Null when no entry exists or the entry is another kind of transaction.
    return dynamic_cast<ServerInviteTransaction*>(transactions_.value(key + "INVITE"));
}

QByteArray Endpoint::newBranch() const {
    return "z9hG4bK" + randomHex(12);
}

QByteArray Endpoint::newTag() const {
    return randomHex(8);
}

QByteArray Endpoint::newCallId() const {
    return randomHex(16);
}

int Endpoint::transmit(TxData& data, const HostPort& destination) {
    return transport_ ? transport_->send(data, destination) : Status::NoTransport;
}

void Endpoint::forget(Transaction& transaction) {
    // Erased only while the entry still points to this object, so a newer transaction stored under
    // the same key stays in the table.
    const auto found = transactions_.find(transaction.key());
    if (found != transactions_.end() && found.value() == &transaction)
        transactions_.erase(found);
}

void Endpoint::receive(char* data, int size, const sockaddr_in& source) {
    // The source address travels with the message for the Via rewrite and for stateless answers.
    IncomingMessage incoming{SipMessage::parse(data, size), source};
    if (!incoming.message)
        return; // unparsable: dropped without a word
    if (incoming.message->isRequest())
        dispatchRequest(incoming);
    else
        dispatchResponse(incoming);
}

void Endpoint::dispatchRequest(IncomingMessage& incoming) {
    SipMessage& request = *incoming.message;
    // A retransmission is absorbed by its transaction, which answers from what it kept.
    if (Transaction* found = findTransaction(false, request)) {
        // The scope keeps the transaction valid if its own handler destroys it during onRequest().
        Deferrable::HandlerScope scope(*found);
        static_cast<ServerTransaction*>(found)->onRequest(request);
        return;
    }
    request.recordViaSource(incoming.source); // where the responses go
    // Views, not copies: every fresh request comes this way.
    if (request.methodView() == "CANCEL" && !findInviteServerTransaction(request)) {
        respondStateless(incoming, 481);
        return;
    }
    // Iterating a copy keeps the loop valid if a module registers or unregisters during its call;
    // the first module returning true ends it.
    for (Module* module : std::vector<Module*>(modules_)) {
        if (module->onRequest(incoming))
            return;
    }
    // An ACK nobody took is never answered.
    if (request.methodView() == "ACK")
        return;
    // A To tag marks the request as belonging to a dialog, and no module claimed that dialog.
    if (request.hasToTag())
        respondStateless(incoming, 481); // in-dialog request without a dialog
    // Out-of-dialog requests nobody takes are dropped.
}

void Endpoint::dispatchResponse(IncomingMessage& incoming) {
    const SipMessage& response = *incoming.message;
    // Responses whose top Via does not name our transport are dropped before any lookup.
    if (!isOurSentBy(response))
        return;
    if (Transaction* found = findTransaction(true, response)) {
        Deferrable::HandlerScope scope(*found);
        static_cast<ClientTransaction*>(found)->onResponse(response);
        return;
    }
    for (Module* module : std::vector<Module*>(modules_)) {
        if (module->onResponse(incoming))
            return;
    }
    // Stray responses are dropped.
}

Transaction* Endpoint::findTransaction(bool client, const SipMessage& message) {
    // A message without what a key needs matches nothing.
    if (!Transaction::writeKey(client, message, matchKey_))
        return nullptr;
    return transactions_.value(matchKey_);
}

bool Endpoint::isOurSentBy(const SipMessage& response) const {
    if (!transport_)
        return false;
    const HostPort local = transport_->localAddress();
    const quint16 port = response.viaPort();
    // Host text is compared as written, not resolved; a Via with no port matches only a transport
    // on kDefaultSipPort.
    return response.viaHostView() == local.host && (port ? port : kDefaultSipPort) == local.port;
}

int Endpoint::handleEvents(int maxWaitMs) {
    int wait = 0;
    int fd = -1;
    {
        StackLock lock;
        // Negative means no limit: with no timers either, poll() waits forever (-1); otherwise the
        // next timer decides, limited by maxWaitMs or INT_MAX.
        const bool unlimited = maxWaitMs < 0;
        wait =
            unlimited && timers_.size() == 0
                ? -1
                : int(timers_.msUntilNext(unlimited ? std::numeric_limits<int>::max() : maxWaitMs));
        fd = transport_ ? transport_->pollFd() : -1;
        // Counted before the lock is released, so from here on a newly earliest timer notifies
        // wake_ and ends this wait.
        ++waiters_;
    }
    // Negative descriptors are skipped by poll(). A wake() after this point leaves the signal
    // readable, so the wait ends at once; one before it is already seen in `wait` and `fd`.
    pollfd watched[] = {{wake_.fd(), POLLIN, 0}, {fd, POLLIN, 0}};
    // The stack lock is not held while waiting, so other threads can use the stack meanwhile.
    const int ready = poll(watched, 2, wait);
    StackLock lock;
    --waiters_;
    int events = 0;
    if (ready > 0 && (watched[0].revents & POLLIN))
        wake_.clear(); // before the next wait is computed: later wakes are not lost
    // transport_ is checked again because it may have been replaced or cleared while the lock was
    // released.
    if (ready > 0 && (watched[1].revents & POLLIN) && transport_)
        events += transport_->readPending();
    // Timers are polled on every round, whatever ended the wait, so anything due fires even when
    // nothing was read.
    events += timers_.poll();
    return events;
}

} // namespace stack
