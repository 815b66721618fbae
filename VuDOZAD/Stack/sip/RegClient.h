// SPDX-License-Identifier: GPL-3.0-or-later
// The registration client of one account: builds REGISTER and un-REGISTER, answers
// challenges and 423, refreshes before expiry and reports each final answer. A refresh is the
// last REGISTER accepted, sent again with a new CSeq, branch and digest answers while nothing
// it was built from has changed. Lives under the stack lock, on the engine thread (sending)
// and the stack worker (answers, refresh timer); a registrar name not remembered at refresh
// time is looked up first on a thread of its own, without the lock, which the refresh then
// takes there.
#pragma once

#include "VuDOZAD/Stack/sip/AuthClient.h"
#include "VuDOZAD/Stack/sip/ClientTransaction.h"
#include "VuDOZAD/Stack/sip/Deferrable.h"
#include "VuDOZAD/Stack/sip/RegisterRefresh.h"
#include "VuDOZAD/Stack/sip/TimerHeap.h"

#include <QList>
#include <functional>
#include <memory>
#include <utility>

namespace stack {

class Endpoint;

class RegClient : public Deferrable {
public:
    static constexpr int kMinRefreshDelay = 5;      // seconds
    static constexpr int kDefaultExpiration = 3600; // when a 2xx says nothing
    static constexpr int kRetryExpires = 3601;      // after a 423 without Min-Expires

    struct Result {
        int status = 0;                       // a stack Status; Success when an answer came
        int code = 0;                         // SIP status code
        QByteArray reason;                    // its reason text
        const SipMessage* response = nullptr; // valid during the callback only
        int expiration = -1;                  // granted seconds; 0 un-registered; -1 none
        QList<QByteArray> contacts;           // the Contacts of a 2xx
    };
    using ResultCallback = std::function<void(RegClient&, const Result&)>;
    using NoticeCallback = std::function<void(const QByteArray& text)>;
    using Header = std::pair<QByteArray, QByteArray>;

    // InvalidArgument without an endpoint, result callback or place.
    static int create(Endpoint* endpoint, int token, ResultCallback result, NoticeCallback notice,
                      RegClient** place);
    // Frees `client`, or once its pending request has its final answer (challenges are
    // still answered); its results are dropped from now on.
    static void destroy(RegClient* client);
    // Frees at once, detaching a pending request (stack teardown).
    static void destroyNow(RegClient* client);

    int init(const QByteArray& registrarUri, const QByteArray& fromUri, const QByteArray& toUri,
             const QList<QByteArray>& contacts, int expires);
    void setCredentials(const QList<Credential>& credentials, const QList<HostPort>& allowed);
    void setRouteSet(const QList<QByteArray>& routes);
    void setDelayBeforeRefresh(int seconds) { delayBeforeRefresh_ = seconds; }
    // Headers put on every request of this client, in order.
    void setClientHeaders(const QList<Header>& headers);
    // Told when a client being destroyed is finally freed.
    void setFreedHook(std::function<void(RegClient*)> hook) { freed_ = std::move(hook); }

    int buildRegister(bool autoRefresh, std::unique_ptr<SipMessage>& out);
    int buildUnregister(std::unique_ptr<SipMessage>& out);
    int send(std::unique_ptr<SipMessage> request);

    int token() const { return token_; }
    const QByteArray& registrarUri() const { return registrarUri_; }
    bool isPending() const { return pending_ != nullptr; }
    bool isBeingDestroyed() const { return beingDestroyed_; }
    // Where the last request went (the "registration transport" of the account).
    const HostPort& lastDestination() const { return lastDestination_; }
    int expires() const { return expires_; }

    // The handlers; public for the transaction and timer callbacks.
    void onTransactionState(ClientTransaction& transaction, const SipMessage& response);
    void onRefreshTimer();

private:
    enum class Op { None, Register, Unregister };
    RegClient(Endpoint& endpoint, int token, ResultCallback result, NoticeCallback notice);
    ~RegClient() override;

    std::unique_ptr<SipMessage> newRequest(int expires, bool withAllow);
    // `printed`, when not empty, is the request's printed form, made by kept_.
    int sendPrinted(std::unique_ptr<SipMessage> request, QByteArray printed);
    // The refresh sent from the kept REGISTER (`status` its result); false when none can be.
    bool sendKept(int& status);
    const QList<QByteArray>& allowValues() const;
    void notice(const char* label, const SipMessage& request) const;
    bool resendAfterChallenge(ClientTransaction& transaction, const SipMessage& response,
                              int& status);
    bool resendAfter423(ClientTransaction& transaction, const SipMessage& response);
    int grantedExpiration(const SipMessage& response, QList<QByteArray>& contacts) const;
    void scheduleRefresh(int expiration);
    void cancelRefresh(); // and drops a refresh waiting for its look-up
    void refresh();
    QByteArray
    destinationHost() const; // where requests go: the first route's, else the registrar's
    void report(const Result& result);

    Endpoint& endpoint_;
    int token_;
    ResultCallback result_;
    NoticeCallback notice_;
    std::function<void(RegClient*)> freed_;
    AuthClient auth_;
    QByteArray registrarUri_, fromUri_, toUri_, fromTag_, callId_;
    QList<QByteArray> contacts_;
    QList<QByteArray> ourContactKeys_; // contacts_ as grantedExpiration compares them
    QList<QByteArray> routeSet_;
    QList<Header> clientHeaders_;
    int expires_ = 0; // requested
    int delayBeforeRefresh_ = kMinRefreshDelay;
    int cseq_ = 0;
    bool autoRefresh_ = false;
    bool tried3601_ = false;
    Op currentOp_ = Op::None;
    ClientTransaction* pending_ = nullptr;
    QByteArray pendingBytes_; // the pending REGISTER as printed, when built whole
    RegisterRefresh kept_;    // the last REGISTER built whole and accepted
    TimerHeap::TimerId refreshTimer_ = TimerHeap::NoTimer;
    struct RefreshLookup {
        RegClient* client; // null once the refresh is no longer wanted; stack lock
    };
    std::shared_ptr<RefreshLookup> refreshLookup_;
    HostPort lastDestination_;
    bool beingDestroyed_ = false;
};

} // namespace stack
