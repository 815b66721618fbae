// SPDX-License-Identifier: GPL-3.0-or-later
// The SIP UDP transport: one non-blocking IPv4 socket found by the bind retry, scrambled as
// Transport says. Created on the engine thread, read by the stack worker; stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/Transport.h"
#include "VuDOZAD/Stack/sip/TransportConfig.h"

#include <memory>

namespace stack {

class UdpTransport : public Transport {
public:
    static constexpr int kBindTries = 100;

    // Validates the scrambling key, binds to port + 2k (k = 0..99, as a 16-bit value) until
    // one bind succeeds, then installs the key. On failure `out` stays empty, nothing is
    // installed and the status is returned: InvalidArgument for a bad key ("Invalid SIP
    // scrambling key" to the error reporter), the last bind error after 100 failures.
    static int create(const TransportConfig& config, std::unique_ptr<UdpTransport>& out);
    ~UdpTransport() override;

    int pollFd() const override { return fd_; }
    HostPort localAddress() const override { return published_; }
    HostPort boundAddress() const { return bound_; }
    // Reads and delivers every waiting datagram; returns how many were read.
    int readPending() override;

protected:
    int sendDatagram(const char* data, int size, const HostPort& destination) override;

private:
    UdpTransport(int fd, HostPort bound, HostPort published);
    static QByteArray defaultPublicAddress();

    int fd_;
    HostPort bound_;
    HostPort published_;
};

} // namespace stack
