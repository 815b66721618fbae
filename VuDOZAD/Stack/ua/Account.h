// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's one SIP account (slot 0) and its registration: add, register, redirect after a
// 301, un-register, go away, drop. Owned by the UserAgent; every operation takes the stack
// lock and runs on the engine thread, results on the stack worker.
#pragma once

#include "VuDOZAD/Stack/sip/RegClient.h"
#include "VuDOZAD/Stack/ua/AccountConfig.h"
#include "VuDOZAD/Stack/ua/AccountInfo.h"

#include <QList>
#include <memory>

namespace stack {

class UserAgent;

class Account {
public:
    static constexpr int kId = 0;

    explicit Account(UserAgent& ua) : ua_(ua) {}
    ~Account(); // frees every client left, sending nothing
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    int add(const AccountConfig& config, bool isDefault, int* id);
    int setRegistration(int id, bool renew);
    int remove(int id, int goaway);
    int goAway(int id);
    int clear(int id);
    int info(int id, AccountInfo& out) const;
    bool isValid(int id) const { return id == kId && valid_; }
    int count() const { return count_; }
    const AccountConfig& config() const { return config_; }
    // The Service-Route of the last 2xx, for the account's later requests.
    const QList<QByteArray>& routeSet() const { return routeSet_; }
    // Un-registers a registered account and waits for the answers (stack teardown).
    void shutdown();

    // Handlers of the registration client.
    void onRegResult(RegClient& client, const RegClient::Result& result);
    void forwardNotice(const QByteArray& text) const;
    void redirect(const RegClient::Result& result);
    // The re-REGISTER after a 301 to the looked-up target; false when it did not go.
    bool followRedirect(const HostPort& target);
    // Tells the engine the account's state (onRegState, onRegState2 with the last code).
    void reportRegState() const;

private:
    int createClient();
    int sendUnregister(bool goAway);
    // Sends the client's request, records where it went and tells onRegStarted.
    int send(std::unique_ptr<SipMessage> request, bool renew);
    void retire(RegClient* client);
    void forgetRegistration();
    // Looks a 301 target's name up on a thread of its own, without the stack lock, then follows
    // the redirect under it; cancelRedirectLookup() drops a look-up still running.
    void lookUpRedirect(const QByteArray& host, quint16 port);
    void cancelRedirectLookup();

    UserAgent& ua_;
    AccountConfig config_;
    bool valid_ = false;
    bool isDefault_ = false;
    int count_ = 0;
    RegClient* client_ = nullptr;
    QList<RegClient*> retiring_; // destroyed while their last request is pending
    QByteArray contact_;
    QList<QByteArray> routeSet_;
    HostPort regTransport_; // where the last REGISTER went
    bool outbound_ = false; // the registrar supports RFC 5626 outbound
    int lastCode_ = 0;
    QByteArray lastText_;
    int regLastErr_ = 0;
    int expires_ = -1;
    int redirects_ = 0;
    bool redirecting_ = false;
    // Shared with the look-up's thread; `account` is cleared (under the stack lock) to cancel.
    struct RedirectLookup {
        Account* account;
    };
    std::shared_ptr<RedirectLookup> redirectLookup_;
};

} // namespace stack
