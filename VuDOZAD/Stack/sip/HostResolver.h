// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up behind resolveHostPort for host names: the system's resolver (first IPv4, no SRV
// or NAPTR) or a test's stand-in, the names answered in the last minute and those that failed
// in the last ten seconds, so a look-up made before taking the stack lock spares the one made
// under it. Any thread.
#pragma once

#include <QByteArray>
#include <functional>

namespace stack {

class Clock;

// Answers `name` with a dotted IPv4 address; NotFound when nothing resolves. May block.
using HostResolver = std::function<int(const QByteArray& name, QByteArray& address)>;

// Installs `resolver` (empty: the system's) and the clock that ages remembered answers (null:
// the steady clock; a test's must outlive its use), and forgets every remembered name; returns
// the previous resolver.
HostResolver setHostResolver(HostResolver resolver, const Clock* clock = nullptr);

// `name` from memory when it was answered in the last minute (or failed in the last ten
// seconds: NotFound), else through the resolver (blocking, with no lock of ours held while it
// runs).
int lookUpHostName(const QByteArray& name, QByteArray& address);

// True when `host` is a dotted address or a name remembered (answered or failed): a look-up
// then does not block.
bool resolvesAtOnce(const QByteArray& host);

// Looks up the host of a SIP URI (addr-spec or name-addr) when it is a name, so that the
// request's look-up under the stack lock answers from memory. Call it without the lock.
void lookUpUriHost(const QByteArray& uri);

} // namespace stack
