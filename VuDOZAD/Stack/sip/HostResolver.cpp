// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/HostResolver.h"

#include "VuDOZAD/Stack/base/Clock.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/HostPort.h"
#include "VuDOZAD/Stack/sip/SipUri.h"

#include <QHash>
#include <QMutex>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace stack {

namespace {

constexpr qint64 kRememberMs = 60000;
// A name that did not resolve is answered NotFound from memory this long, so a look-up under
// the stack lock does not wait through the resolver's time-outs again while DNS is down.
constexpr qint64 kRememberFailureMs = 10000;

struct Remembered {
    QByteArray address; // empty: the name did not resolve
    qint64 untilMs = 0;
};

struct ResolverState {
    QMutex mutex;
    HostResolver resolver; // empty: the system's
    SteadyClock steady;
    const Clock* clock = &steady;
    QHash<QByteArray, Remembered> names;

    // The remembered answer for `name`, if still fresh. Mutex held.
    const Remembered* fresh(const QByteArray& name) const {
        const auto known = names.constFind(name);
        return known != names.constEnd() && clock->nowMs() < known->untilMs ? &*known : nullptr;
    }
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

HostResolver setHostResolver(HostResolver resolver, const Clock* clock) {
    ResolverState& s = state();
    QMutexLocker locker(&s.mutex);
    s.names.clear();
    s.clock = clock ? clock : &s.steady;
    std::swap(s.resolver, resolver);
    return resolver;
}

int lookUpHostName(const QByteArray& name, QByteArray& address) {
    ResolverState& s = state();
    HostResolver resolver;
    {
        QMutexLocker locker(&s.mutex);
        if (const Remembered* known = s.fresh(name)) {
            if (known->address.isEmpty())
                return Status::NotFound;
            address = known->address;
            return Status::Success;
        }
        resolver = s.resolver;
    }
    QByteArray found;
    const int status = resolver ? resolver(name, found) : systemResolve(name, found);
    const bool resolved = status == Status::Success && !found.isEmpty();
    QMutexLocker locker(&s.mutex);
    s.names.insert(name,
                   Remembered{resolved ? found : QByteArray(),
                              s.clock->nowMs() + (resolved ? kRememberMs : kRememberFailureMs)});
    if (!resolved)
        return status == Status::Success ? Status::NotFound : status;
    address = found;
    return Status::Success;
}

bool resolvesAtOnce(const QByteArray& host) {
    in_addr numeric{};
    if (inet_pton(AF_INET, host.constData(), &numeric) == 1)
        return true;
    ResolverState& s = state();
    QMutexLocker locker(&s.mutex);
    return s.fresh(host) != nullptr;
}

void lookUpUriHost(const QByteArray& uri) {
    NameAddr target;
    if (!parseNameAddr(uri, target) || target.host.isEmpty())
        return;
    HostPort resolved;
    resolveHostPort(target.host, target.port, resolved); // a failure shows when the request goes
}

} // namespace stack
