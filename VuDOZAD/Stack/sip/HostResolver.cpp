// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/HostResolver.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/HostPort.h"
#include "VuDOZAD/Stack/sip/SipUri.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace stack {

namespace {

constexpr int kRememberMs = 60000;

struct Remembered {
    QByteArray address;
    QDeadlineTimer until;
};

struct ResolverState {
    QMutex mutex;
    HostResolver resolver; // empty: the system's
    QHash<QByteArray, Remembered> names;
};

ResolverState& state() {
    static ResolverState s;
    return s;
}

int systemResolve(const QByteArray& name, QByteArray& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return Status::NotFound;
    sockaddr_in socketAddress{};
    std::memcpy(&socketAddress, found->ai_addr, sizeof socketAddress);
    freeaddrinfo(found);
    address = HostPort::fromSockAddr(socketAddress).host;
    return Status::Success;
}

} // namespace

HostResolver setHostResolver(HostResolver resolver) {
    ResolverState& s = state();
    QMutexLocker locker(&s.mutex);
    s.names.clear();
    std::swap(s.resolver, resolver);
    return resolver;
}

int lookUpHostName(const QByteArray& name, QByteArray& address) {
    ResolverState& s = state();
    HostResolver resolver;
    {
        QMutexLocker locker(&s.mutex);
        const auto known = s.names.constFind(name);
        if (known != s.names.constEnd() && !known->until.hasExpired()) {
            address = known->address;
            return Status::Success;
        }
        resolver = s.resolver;
    }
    const int status = resolver ? resolver(name, address) : systemResolve(name, address);
    if (status == Status::Success) {
        QMutexLocker locker(&s.mutex);
        s.names.insert(name, Remembered{address, QDeadlineTimer(kRememberMs)});
    }
    return status;
}

bool resolvesAtOnce(const QByteArray& host) {
    in_addr numeric{};
    if (inet_pton(AF_INET, host.constData(), &numeric) == 1)
        return true;
    ResolverState& s = state();
    QMutexLocker locker(&s.mutex);
    const auto known = s.names.constFind(host);
    return known != s.names.constEnd() && !known->until.hasExpired();
}

void lookUpUriHost(const QByteArray& uri) {
    NameAddr target;
    if (!parseNameAddr(uri, target) || target.host.isEmpty())
        return;
    HostPort resolved;
    resolveHostPort(target.host, target.port, resolved); // a failure shows when the request goes
}

} // namespace stack
