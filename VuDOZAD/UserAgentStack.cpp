// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/UserAgentStack.h"

#include "VuDOZAD/Stack/CodecManager.h"
#include "VuDOZAD/Stack/Conference.h"
#include "VuDOZAD/Stack/MediaSubsystem.h"
#include "VuDOZAD/Stack/StackLock.h"
#include "VuDOZAD/Stack/Status.h"
#include "VuDOZAD/Stack/UserAgent.h"

using stack::Status;
using stack::UserAgent;

namespace {

// Runs `work` on the user agent under the stack lock; InvalidOperation when none exists.
template <class Work> int withAgent(Work work) {
    stack::StackLock lock;
    UserAgent* ua = UserAgent::instance();
    return ua ? work(*ua) : Status::InvalidOperation;
}

} // namespace

int UserAgentStack::create() {
    return UserAgent::create();
}

int UserAgentStack::init(const stack::UaConfig& ua, const stack::MediaConfig& media) {
    UserAgent* agent = UserAgent::instance();
    return agent ? agent->init(ua, media) : Status::InvalidOperation;
}

int UserAgentStack::createUdpTransport(const stack::TransportConfig& config) {
    return withAgent([&](UserAgent& ua) { return ua.createUdpTransport(config); });
}

int UserAgentStack::createMediaTransports(const stack::RtpTransportConfig& config) {
    return withAgent([&](UserAgent& ua) { return ua.createMediaTransports(config); });
}

int UserAgentStack::setCodecPriority(const QByteArray& codecId, unsigned priority) {
    return withAgent([&](UserAgent& ua) {
        return ua.media() ? ua.codecManager().setCodecPriority(codecId.toStdString(), priority)
                          : Status::InvalidOperation;
    });
}

int UserAgentStack::start() {
    return withAgent([](UserAgent& ua) { return ua.start(); });
}

int UserAgentStack::destroy() {
    return UserAgent::destroy();
}

void UserAgentStack::setQUserAgent(const QByteArray& value) {
    withAgent([&](UserAgent& ua) {
        ua.setQUserAgent(value);
        return Status::Success;
    });
}

int UserAgentStack::addAccount(const stack::AccountConfig& config, bool isDefault,
                               std::atomic<int>& id) {
    // The lock is held until `id` is stored: the first REGISTER leaves inside addAccount, and
    // its answer must find the engine's account id in place.
    return withAgent([&](UserAgent& ua) {
        int added = -1;
        const int status = ua.addAccount(config, isDefault, &added);
        id.store(added);
        return status;
    });
}

int UserAgentStack::accountInfo(int id, stack::AccountInfo& info) {
    return withAgent([&](UserAgent& ua) { return ua.accountInfo(id, info); });
}

bool UserAgentStack::isAccountValid(int id) {
    return withAgent([&](UserAgent& ua) { return ua.isAccountValid(id) ? 1 : 0; }) == 1;
}

int UserAgentStack::deleteAccount(int id, int goaway) {
    return withAgent([&](UserAgent& ua) { return ua.deleteAccount(id, goaway); });
}

int UserAgentStack::clearAccount(int id) {
    return withAgent([&](UserAgent& ua) { return ua.clearAccount(id); });
}

int UserAgentStack::addPort(stack::MediaPort* port, int* slot) {
    return withAgent([&](UserAgent& ua) {
        return ua.media() ? ua.conference().addPort(port, slot) : Status::InvalidOperation;
    });
}

int UserAgentStack::removePort(int slot) {
    return withAgent([&](UserAgent& ua) {
        return ua.media() ? ua.conference().removePort(slot) : Status::InvalidOperation;
    });
}
