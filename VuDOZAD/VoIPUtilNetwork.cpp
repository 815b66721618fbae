// SPDX-License-Identifier: GPL-3.0-or-later
// Server addresses and the machine's own addresses. Blocking calls; any thread.
#include "VuDOZAD/VoIPUtil.h"

#include "Platform/Reachability/HostResolver.h"
#include "Platform/Reachability/InterfaceList.h"
#include "VuDOZAD/KXHttpRequest.h"

#include <cstdio>
#include <unistd.h>

namespace {

bool hasLetter(const QString& text) {
    for (const QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

} // namespace

// Splits at the first colon, so "example.org:5060" gives host "example.org" and port "5060", and
// the result is the host's first IPv4 address with ":5060" appended. Without a colon nothing is
// appended. An unreachable host, an unresolved host or a host that is not valid UTF-16 gives an
// empty string.
QString VoIPUtil::getIPByDomain(const QString& domain) {
    const qsizetype colon = domain.indexOf(u':');
    const QString host = colon < 0 ? domain : domain.left(colon);
    const QString port = colon < 0 ? QString() : domain.mid(colon + 1);

    // A host with an unpaired surrogate has no UTF-8 form to resolve.
    if (!canConnectTo(host) || !QStringView(host).isValidUtf16())
        return {};
    if (!hasLetter(host))
        return domain; // an address literal
    QString address = platform::HostResolver::shared().firstIPv4(host);
    if (address.isEmpty())
        return {};
    return port.isEmpty() ? address : address + u':' + port;
}

bool VoIPUtil::canConnectTo(const QString& host) {
    return KXHttpRequest::canConnectTo(host);
}

std::optional<QStringList> VoIPUtil::getLocalIPs() {
    const std::optional<QList<platform::InterfaceEntry>> entries =
        platform::InterfaceList::shared().entries();
    // A failed interface query yields no list at all. A machine with no usable addresses yields an
    // empty list instead.
    if (!entries) {
        std::fputs("ioctl error\n", stderr);
        return std::nullopt;
    }
    QStringList addresses;
    QString previousName;
    for (const platform::InterfaceEntry& entry : *entries) {
        if (entry.family != platform::InterfaceEntry::Family::IPv4)
            continue;
        // "eth0:1" is an alias of "eth0": list each interface once.
        const QString name = entry.name.section(u':', 0, 0);
        if (name == previousName)
            continue;
        previousName = name;
        if (!entry.up)
            continue;
        // The loopback address is left out by exact text match.
        if (entry.address != u"127.0.0.1")
            addresses.append(entry.address);
    }
    return addresses;
}

QString VoIPUtil::getLocalHost() {
    // The buffer is zero-filled and one byte less than its size is passed, so the name stays
    // terminated even if it is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromUtf8(name) + QStringLiteral(".local");
}

QString VoIPUtil::getLocalIP() {
    const QString host = getLocalHost();
    // A null host, from a failed gethostname, skips the lookup and ends in the "host not found"
    // path.
    QString address = host.isNull() ? QString() : platform::HostResolver::shared().firstIPv4(host);
    if (address.isEmpty()) {
        std::fputs("resolv: host not found\n", stderr);
        return {};
    }
    return address;
}
