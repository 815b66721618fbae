// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's one SIP account (slot 0) and its registration: add, register, redirect after a
// 301, un-register, go away, drop. Owned by the UserAgent; every operation takes the stack
// lock and runs on the engine thread, results on the stack worker.
#pragma once

#include "VuDOZAD/Stack/sip/RegClient.h"
#include "VuDOZAD/Stack/ua/AccountConfig.h"
#include "VuDOZAD/Stack/ua/AccountInfo.h"

#include <QList>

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

private:
    int createClient();
    int sendUnregister(bool goAway);
    // Sends the client's request, records where it went and tells onRegStarted.
    int send(std::unique_ptr<SipMessage> request, bool renew);
    void retire(RegClient* client);
    void forgetRegistration();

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
};

} // namespace stack
