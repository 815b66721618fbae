// SPDX-License-Identifier: GPL-3.0-or-later
// A call's RTP and RTCP sockets (port and port + 1) with their receive thread and symmetric
// RTP: after 10 packets in a row from another source than the negotiated one, sending follows
// that source. Made and attached on the stack thread; handlers run on the receive thread;
// send() from any thread.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace stack {

struct RtpTransportConfig {
    uint16_t port = 4000;
    std::string boundAddress;  // empty: every interface
    std::string publicAddress; // what SDP announces; empty: the bound or default address
};

// "a.b.c.d" and a port to a socket address; false for anything but a dotted IPv4 address.
bool makeAddress(const std::string& ip, uint16_t port, sockaddr_in* out);
std::string addressText(const sockaddr_in& address); // "a.b.c.d"

class RtpTransport {
public:
    static constexpr int BindTries = 100;
    static constexpr int SwitchAfterPackets = 10;
    using PacketHandler = std::function<void(const uint8_t* data, std::size_t size)>;
    struct Counters {
        uint64_t foreignDiscarded = 0; // from another source, before the switch
        uint64_t switches = 0;
    };

    // Binds RTP on the port and RTCP on port + 1, both or neither; on failure tries port + 2,
    // up to 100 times. The search starts at the configured port on every call.
    static int create(const RtpTransportConfig& config, std::unique_ptr<RtpTransport>* out);
    ~RtpTransport();

    uint16_t rtpPort() const { return rtpPort_; }
    const std::string& publicAddress() const { return publicAddress_; }

    // Sends to `rtp`/`rtcp` and hands received packets to the handlers (receive thread).
    void attach(const sockaddr_in& rtp, const sockaddr_in& rtcp, PacketHandler onRtp,
                PacketHandler onRtcp);
    // After it returns no handler runs and nothing is sent. Never call it from a handler.
    void detach();

    int sendRtp(const uint8_t* data, std::size_t size) { return send(false, data, size); }
    int sendRtcp(const uint8_t* data, std::size_t size) { return send(true, data, size); }

    sockaddr_in remoteRtp() const;
    sockaddr_in remoteRtcp() const;
    Counters counters() const;

private:
    RtpTransport(int rtpSocket, int rtcpSocket, uint16_t port, std::string publicAddress);
    int send(bool rtcp, const uint8_t* data, std::size_t size);
    void receiveLoop();
    void onRtp(const uint8_t* data, std::size_t size, const sockaddr_in& from);
    void onRtcp(const uint8_t* data, std::size_t size, const sockaddr_in& from);

    int rtpSocket_;
    int rtcpSocket_;
    int wakeFd_;
    uint16_t rtpPort_;
    std::string publicAddress_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_; // addresses, handlers, counters
    std::mutex handlerMutex_;  // held while a handler runs, so detach() can wait for it
    bool attached_ = false;
    sockaddr_in remoteRtp_{};
    sockaddr_in remoteRtcp_{};
    PacketHandler rtpHandler_;
    PacketHandler rtcpHandler_;
    sockaddr_in candidate_{};
    int candidateCount_ = 0;
    bool rtcpHeard_ = false;
    Counters counters_;
};

} // namespace stack
