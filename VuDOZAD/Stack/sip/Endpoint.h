// SPDX-License-Identifier: GPL-3.0-or-later
// The SIP endpoint: one transport, the transaction table and timers, the modules that get
// what no transaction absorbs, the capability sets, and the rules for requests nobody takes.
// Every call is made with the stack lock held, except handleEvents(), which takes it itself,
// and wake(), which needs none.
#pragma once

#include "VuDOZAD/Stack/base/WakeSignal.h"
#include "VuDOZAD/Stack/sip/Capabilities.h"
#include "VuDOZAD/Stack/sip/ClientTransaction.h"
#include "VuDOZAD/Stack/sip/IncomingMessage.h"
#include "VuDOZAD/Stack/sip/Module.h"
#include "VuDOZAD/Stack/sip/TimerHeap.h"
#include "VuDOZAD/Stack/sip/Transaction.h"
#include "VuDOZAD/Stack/sip/Transport.h"

#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace stack {

class ServerTransaction;
class ServerInviteTransaction;

class Endpoint {
public:
    explicit Endpoint(const Clock& clock, TransactionTimers timers = {});
    ~Endpoint(); // frees pending transactions without calling their handlers

    void setTransport(std::unique_ptr<Transport> transport);
    Transport* transport() const { return transport_.get(); }
    TimerHeap& timers() { return timers_; }
    const Clock& clock() const { return clock_; }
    const TransactionTimers& timerConfig() const { return timerConfig_; }
    void setTimerConfig(const TransactionTimers& timers) { timerConfig_ = timers; }
    Capabilities& capabilities() { return capabilities_; }

    // Modules are not owned; unregister before destroying one.
    void registerModule(Module& module);
    void unregisterModule(Module& module);

    // Sends a request in a new client transaction. Adds our Via (rport, fresh branch) when it
    // has none and Max-Forwards 70; the destination is the first Route, else the
    // Request-URI. MessageTooLong (nothing sent, no transaction) over 4000 bytes;
    // InvalidMessage (reported, nothing sent) when SipMessage::parse refuses the printed form.
    // `sentBytes`, when given, gets the printed form as it was checked (before scrambling).
    int sendRequest(std::unique_ptr<SipMessage> request, ClientTransaction::ResponseHandler handler,
                    ClientTransaction** created = nullptr, QByteArray* sentBytes = nullptr);
    // Sends, in a new client transaction, a request with its Via that the caller printed:
    // `printed` is what request->print() gives, made only of parts that passed sendRequest's
    // check or were checked where they entered. MessageTooLong as sendRequest.
    int sendPrintedRequest(std::unique_ptr<SipMessage> request, QByteArray printed,
                           ClientTransaction::ResponseHandler handler,
                           ClientTransaction** created = nullptr);
    // Sends a request outside any transaction (the ACK of a 2xx); refused as sendRequest does.
    int sendStateless(const SipMessage& request);
    int requestDestination(const SipMessage& request, HostPort& out) const;

    // A response to `request`, with a To tag added for codes above 100.
    std::unique_ptr<SipMessage> createResponse(const SipMessage& request, int code,
                                               const QByteArray& reason = {}) const;
    int respondStateless(const IncomingMessage& request, int code, const QByteArray& reason = {});
    int sendResponse(const SipMessage& response);
    // Where a response goes (RFC 3261 18.2.2, RFC 3581): the received address and rport
    // when the top Via has them, else the Via's sent-by port at the received address.
    int responseDestination(const SipMessage& response, HostPort& out) const;

    // A server transaction for a request a module takes; an INVITE's sends 100 Trying.
    ServerTransaction* createServerTransaction(const IncomingMessage& request);
    // The INVITE server transaction a CANCEL refers to, or null.
    ServerInviteTransaction* findInviteServerTransaction(const SipMessage& cancel) const;
    int transactionCount() const { return int(transactions_.size()); }

    QByteArray newBranch() const; // "z9hG4bK" + random
    QByteArray newTag() const;
    QByteArray newCallId() const;

    // A descrambled datagram from the transport: parse and dispatch; garbage is dropped.
    void receive(char* data, int size, const sockaddr_in& source);
    // Waits up to `maxWaitMs` (kWaitForever: no limit) for the socket, the next timer or a
    // wake(), then reads and fires what is due; takes the stack lock for the work. A timer
    // scheduled or a transport set meanwhile ends the wait. Returns the number of events handled.
    static constexpr int kWaitForever = -1;
    int handleEvents(int maxWaitMs);
    // Ends the current or next wait of handleEvents() early; any thread, no lock needed.
    void wake() { wake_.notify(); }

    // While shutting down the OPTIONS responder answers 480.
    void setShuttingDown(bool shuttingDown) { shuttingDown_ = shuttingDown; }
    bool isShuttingDown() const { return shuttingDown_; }
    // The SDP body of OPTIONS answers, registered by the call layer; empty: no body.
    using SdpProvider = std::function<QByteArray()>;
    void setLocalSdpProvider(SdpProvider provider) { sdpProvider_ = std::move(provider); }
    QByteArray localSdp() const { return sdpProvider_ ? sdpProvider_() : QByteArray(); }

    // For transactions.
    int transmit(TxData& data, const HostPort& destination);
    void forget(Transaction& transaction);

private:
    void startClientTransaction(std::unique_ptr<SipMessage> request, TxData printed,
                                const HostPort& destination,
                                ClientTransaction::ResponseHandler handler,
                                ClientTransaction** created);
    void dispatchRequest(IncomingMessage& incoming);
    void dispatchResponse(IncomingMessage& incoming);
    // The transaction a received message belongs to, or null.
    Transaction* findTransaction(bool client, const SipMessage& message);
    bool isOurSentBy(const SipMessage& response) const; // its top Via names our transport

    const Clock& clock_;
    WakeSignal wake_; // before the timers, which notify it
    TimerHeap timers_;
    TransactionTimers timerConfig_;
    std::unique_ptr<Transport> transport_;
    Capabilities capabilities_;
    std::vector<Module*> modules_;
    QHash<QByteArray, Transaction*> transactions_;
    QByteArray matchKey_; // reused by findTransaction, so matching allocates nothing
    int waiters_ = 0;     // threads between computing their wait and its end in handleEvents
    bool shuttingDown_ = false;
    SdpProvider sdpProvider_;
};

} // namespace stack
