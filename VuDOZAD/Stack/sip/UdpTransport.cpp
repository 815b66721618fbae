// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/UdpTransport.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Scramble.h"
#include "VuDOZAD/Stack/sip/SockBind.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace stack {

int UdpTransport::create(const TransportConfig& config, std::unique_ptr<UdpTransport>& out) {
    // `out` is cleared first, so every failure before a successful bind leaves it null.
    out.reset();
    if (!isValidScrambleKey(config.scrambleKey)) {
        reportError("UdpTransport", "Invalid SIP scrambling key", Status::InvalidArgument);
        return Status::InvalidArgument;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // An empty boundAddr keeps INADDR_ANY; text that is no dotted IPv4 address fails.
    if (!config.boundAddr.isEmpty() &&
        inet_pton(AF_INET, config.boundAddr.constData(), &address.sin_addr) != 1)
        return Status::InvalidArgument;

    int status = Status::NoErrno;
    for (int k = 0; k < kBindTries; ++k) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Status::fromErrno(errno);
        // Quality of service: best effort, nothing to apply.
        const auto port = quint16(config.port + 2 * k);
        status = pj_sock_bind_2(fd, &address, port);
        if (status != Status::Success) {
            close(fd);
            continue;
        }
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        // getsockname yields the port actually bound, which matters when the system chose it.
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        const HostPort boundAt = HostPort::fromSockAddr(bound);
        QByteArray publicHost = config.publicAddr;
        // The published host is publicAddr, else boundAddr, else defaultPublicAddress(); the
        // published port is always the bound port.
        if (publicHost.isEmpty())
            publicHost = config.boundAddr.isEmpty() ? defaultPublicAddress() : config.boundAddr;
        out.reset(new UdpTransport(fd, boundAt, HostPort{publicHost, boundAt.port}));
        // The transport is already in `out` when the key's installation status is returned.
        return installScrambleKey(config.scrambleKey);
    }
    return status;
}

UdpTransport::UdpTransport(int fd, HostPort bound, HostPort published)
    : fd_(fd), bound_(std::move(bound)), published_(std::move(published)) {}

UdpTransport::~UdpTransport() {
    // The transport owns the descriptor from create() onward.
    close(fd_);
}

int UdpTransport::readPending() {
    int count = 0;
    char buffer[kMaxDatagram];
    // The socket is non-blocking, so the loop drains every queued datagram and ends at the first
    // failing recvfrom. The count includes discarded datagrams.
    for (;;) {
        sockaddr_in source{};
        socklen_t length = sizeof source;
        // With MSG_TRUNC, recvfrom returns the datagram's full length even when the buffer was too
        // small, which is how the next check detects truncation.
        const ssize_t size = recvfrom(fd_, buffer, sizeof buffer, MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&source), &length);
        if (size < 0)
            return count;
        ++count;
        if (size > kMaxDatagram)
            continue; // truncated: never parse a partial message
        // deliver() descrambles in place, so the local buffer is modified.
        deliver(buffer, int(size), source);
    }
}

int UdpTransport::sendDatagram(const char* data, int size, const HostPort& destination) {
    sockaddr_in address{};
    // A destination that toSockAddr cannot convert is never sent.
    if (!destination.toSockAddr(address))
        return Status::InvalidArgument;
    const ssize_t sent = sendto(fd_, data, size_t(size), 0,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0)
        return Status::fromErrno(errno);
    return Status::Success;
}

// The host's default IPv4 address by host-name resolution, else the address of the
// interface on the default route (a connected datagram socket sends nothing).
QByteArray UdpTransport::defaultPublicAddress() {
    char name[256] = {};
    // The size is one less than the zero-filled buffer, so the name stays terminated even if it is
    // cut short.
    if (gethostname(name, sizeof name - 1) == 0) {
        HostPort resolved;
        // Results that start with "127." are passed over in favor of the default-route interface.
        if (resolveHostPort(QByteArray(name), 0, resolved) == Status::Success &&
            !resolved.host.startsWith("127."))
            return resolved.host;
    }
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return "127.0.0.1";
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &target.sin_addr);
    QByteArray host = "127.0.0.1";
    if (::connect(probe, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            host = HostPort::fromSockAddr(local).host;
    }
    close(probe);
    return host;
}

} // namespace stack
