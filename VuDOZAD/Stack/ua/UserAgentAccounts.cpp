// SPDX-License-Identifier: GPL-3.0-or-later
// UserAgent's account operations: the one Account it owns from init() to destroy(), and the
// headers every request built with message data carries.
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/ua/Account.h"
#include "VuDOZAD/Stack/ua/MessageData.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

namespace stack {

// Pairs the Account's creation at the InitApplication step with its teardown at DestroyAccounts;
// the teardown does nothing when account_ was never made, for example when init stopped before
// this step.
UserAgent::Step UserAgent::accountStep() {
    return {"accounts", InitApplication,
            [](UserAgent& ua) {
                ua.account_ = std::make_unique<Account>(ua);
                return Status::Success;
            },
            DestroyAccounts,
            [](UserAgent& ua) {
                if (!ua.account_)
                    return;
                ua.account_->shutdown(); // un-REGISTER and wait for the answer
                // shutdown runs while account_ still points at the Account, and reset afterwards
                // destroys it; from then on every method below answers InvalidOperation, false or
                // 0.
                ua.account_.reset();
            }};
}

int UserAgent::addAccount(const AccountConfig& config, bool isDefault, int* id) {
    StackLock lock;
    // Each method takes StackLock before touching account_ and answers InvalidOperation when no
    // Account exists, both before the init step and after teardown.
    return account_ ? account_->add(config, isDefault, id) : Status::InvalidOperation;
}

int UserAgent::setRegistration(int id, bool renew) {
    StackLock lock;
    return account_ ? account_->setRegistration(id, renew) : Status::InvalidOperation;
}

int UserAgent::deleteAccount(int id, int goaway) {
    // An id of -1 is refused with InvalidArgument before the lock is taken, so it never reaches
    // Account::remove.
    if (id == -1)
        return Status::InvalidArgument;
    StackLock lock;
    return account_ ? account_->remove(id, goaway) : Status::InvalidOperation;
}

int UserAgent::goAwayAccount(int id) {
    StackLock lock;
    return account_ ? account_->goAway(id) : Status::InvalidOperation;
}

int UserAgent::clearAccount(int id) {
    StackLock lock;
    return account_ ? account_->clear(id) : Status::InvalidOperation;
}

int UserAgent::accountInfo(int id, AccountInfo& info) const {
    StackLock lock;
    return account_ ? account_->info(id, info) : Status::InvalidOperation;
}

bool UserAgent::isAccountValid(int id) const {
    StackLock lock;
    // False both when no Account exists and when the Account rejects the id.
    return account_ && account_->isValid(id);
}

int UserAgent::accountCount() const {
    StackLock lock;
    // Counts as 0 accounts when no Account exists.
    return account_ ? account_->count() : 0;
}

int UserAgent::applyMessageData(SipMessage& request, const MessageData* data) const {
    // Responses pass through unchanged, with Success.
    if (!request.isRequest())
        return Status::Success;
    // QUser-Agent is added only when User-Agent is also configured: an empty userAgent with a
    // non-empty quserAgent adds neither header.
    if (!config_.userAgent.isEmpty()) {
        request.addHeader("User-Agent", config_.userAgent);
        if (!config_.quserAgent.isEmpty())
            request.addHeader("QUser-Agent", config_.quserAgent);
    }
    if (!data)
        return Status::Success;
    // Headers are added in the order data holds them; the first failing addHeader returns its
    // status, so earlier headers stay added and no body is set.
    for (const auto& [name, value] : data->headers) {
        if (const int status = request.addHeader(name, value); status != Status::Success)
            return status;
    }
    // A body is set only together with a content type; a body with an empty contentType is
    // dropped.
    if (!data->contentType.isEmpty())
        request.setBody(data->contentType, data->body);
    return Status::Success;
}

} // namespace stack
