// SPDX-License-Identifier: GPL-3.0-or-later
// A loopback UDP socket for media tests: send, bounded receive, and free port pairs.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <vector>

namespace mediatest {

class UdpTestSocket {
public:
    explicit UdpTestSocket(uint16_t port = 0); // 0: any free port; on 127.0.0.1
    ~UdpTestSocket();
    UdpTestSocket(const UdpTestSocket&) = delete;
    UdpTestSocket& operator=(const UdpTestSocket&) = delete;

    bool isBound() const { return fd_ >= 0; }
    uint16_t port() const { return port_; }
    sockaddr_in address() const;
    void sendTo(uint16_t port, const std::vector<uint8_t>& data) const;
    // Waits up to timeoutMs for one datagram; empty on time-out.
    std::vector<uint8_t> receive(int timeoutMs, sockaddr_in* from = nullptr) const;

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// An even port P with P..P+count-1 free on 127.0.0.1 right now.
uint16_t freePortRun(int count);

} // namespace mediatest
