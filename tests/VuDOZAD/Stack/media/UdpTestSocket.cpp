// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpTestSocket.h"

#include "support/NetworkPorts.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mediatest {

UdpTestSocket::UdpTestSocket(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    // On a failed bind the descriptor is closed and fd_ left at -1, so isBound reports false and
    // port_ stays 0.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    socklen_t length = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
}

UdpTestSocket::~UdpTestSocket() {
    if (fd_ >= 0)
        ::close(fd_);
}

sockaddr_in UdpTestSocket::address() const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port_);
    return a;
}

void UdpTestSocket::sendTo(uint16_t port, const std::vector<uint8_t>& data) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// A timeout of 0 polls without waiting, as the relay loop uses it. Time-out and poll errors both
// give an empty vector. Datagrams longer than 2048 bytes come back cut short.
std::vector<uint8_t> UdpTestSocket::receive(int timeoutMs, sockaddr_in* from) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return {};
    std::vector<uint8_t> data(2048);
    sockaddr_in source{};
    socklen_t length = sizeof source;
    const auto n =
        ::recvfrom(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
    // A failed recvfrom, and a zero-length datagram, come back empty, the same as a time-out.
    data.resize(n > 0 ? std::size_t(n) : 0);
    if (from)
        *from = source;
    return data;
}

uint16_t freePortRun(int count) {
    // Delegates to the shared helper for the IPv4 loopback host.
    return ::freePortRun(QHostAddress::LocalHost, count);
}

} // namespace mediatest
