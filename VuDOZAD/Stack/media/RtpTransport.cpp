// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/RtpTransport.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace stack {
namespace {

// Receive buffer size. A datagram longer than this is cut to this length by recvfrom, and the rest
// is lost.
constexpr std::size_t MaxDatagram = 2048;

// Compares only the IPv4 address and the port, both in network byte order. Family and padding are
// ignored.
bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Takes the port in host order. Returns a bound datagram socket, or -1 with nothing left open if
// socket or bind fails. SOCK_CLOEXEC keeps the descriptor out of child processes.
int bindUdp(in_addr_t address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The first running non-loopback IPv4 interface address, else the loopback address.
std::string defaultIpv4() {
    ifaddrs* list = nullptr;
    std::string found = "127.0.0.1";
    // If interface enumeration fails, the loopback text is returned and there is no list to free.
    if (::getifaddrs(&list) != 0)
        return found;
    // Skips entries without an address, non-IPv4 entries, loopback interfaces and interfaces that
    // are down. The first one left, in list order, is taken.
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK) ||
            !(i->ifa_flags & IFF_UP))
            continue;
        found = addressText(*reinterpret_cast<sockaddr_in*>(i->ifa_addr));
        break;
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace

// inet_pton returns 1 only for a dotted IPv4 address. On 0 or -1, `out` is left untouched. The
// port is taken in host order.
bool makeAddress(const std::string& ip, uint16_t port, sockaddr_in* out) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
        return false;
    *out = address;
    return true;
}

// The buffer is zero-filled, so a failed inet_ntop yields an empty string.
std::string addressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

// Returns Success, or InvalidArgument for a null `out` or an unparsable bound address. Returns
// NoMemory when the wake eventfd can't be made, and TooMany when no port pair binds.
int RtpTransport::create(const RtpTransportConfig& config, std::unique_ptr<RtpTransport>* out) {
    if (!out)
        return Status::InvalidArgument;
    in_addr_t bindAddress = htonl(INADDR_ANY);
    if (!config.boundAddress.empty()) {
        sockaddr_in parsed;
        if (!makeAddress(config.boundAddress, 0, &parsed))
            return Status::InvalidArgument;
        bindAddress = parsed.sin_addr.s_addr;
    }
    // The announced address is the configured public one, else the bound one, else the first up
    // non-loopback IPv4 interface.
    std::string publicAddress = config.publicAddress;
    if (publicAddress.empty())
        publicAddress = config.boundAddress.empty() ? defaultIpv4() : config.boundAddress;

    unsigned port = config.port;
    // Example: port 4000 tries 4000/4001, then 4002/4003, and so on up to 100 pairs, ending at
    // 4198/4199. `port` is unsigned, so the check stops before 65535 + 1 and makes no attempt at
    // all when the start is 65535.
    for (int attempt = 0; attempt < BindTries && port + 1 <= 65535; ++attempt, port += 2) {
        const int rtp = bindUdp(bindAddress, uint16_t(port));
        if (rtp < 0)
            continue;
        // If RTCP fails, the RTP socket is closed, so a half pair is never kept.
        const int rtcp = bindUdp(bindAddress, uint16_t(port + 1));
        if (rtcp < 0) {
            ::close(rtp);
            continue;
        }
        out->reset(new RtpTransport(rtp, rtcp, uint16_t(port), publicAddress));
        // The constructor starts the thread only when the eventfd exists. Without it, reset
        // destroys the object, which closes both sockets.
        if ((*out)->wakeFd_ < 0) {
            out->reset();
            return Status::NoMemory;
        }
        return Status::Success;
    }
    return Status::TooMany;
}

// Members are all initialised before the body runs, so the receive thread, which reads them,
// starts only once they exist.
RtpTransport::RtpTransport(int rtpSocket, int rtcpSocket, uint16_t port, std::string publicAddress)
    : rtpSocket_(rtpSocket), rtcpSocket_(rtcpSocket), wakeFd_(::eventfd(0, EFD_CLOEXEC)),
      rtpPort_(port), publicAddress_(std::move(publicAddress)) {
    if (wakeFd_ >= 0)
        thread_ = std::thread([this] { receiveLoop(); });
}

RtpTransport::~RtpTransport() {
    // Runs detach first, so no handler is running or can start during teardown. stopping_ is set
    // before the wake write, so the loop sees it as soon as poll returns.
    detach();
    stopping_ = true;
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        // Writing to the eventfd makes it readable and ends the blocking poll. It is never read,
        // so it stays readable until the loop exits.
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
    // Not joinable when the thread was never started because the eventfd failed.
    if (thread_.joinable())
        thread_.join();
    ::close(rtpSocket_);
    ::close(rtcpSocket_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void RtpTransport::attach(const sockaddr_in& rtp, const sockaddr_in& rtcp, PacketHandler onRtp,
                          PacketHandler onRtcp) {
    // Lock order is handlerMutex_ then mutex_, the same order as in detach, onRtp and onRtcp.
    // Taking handlerMutex_ first waits for a running handler. The candidate run and rtcpHeard_ are
    // reset, so learning starts over for the new remote.
    std::lock_guard handlers(handlerMutex_);
    std::lock_guard lock(mutex_);
    remoteRtp_ = rtp;
    remoteRtcp_ = rtcp;
    rtpHandler_ = std::move(onRtp);
    rtcpHandler_ = std::move(onRtcp);
    candidateCount_ = 0;
    rtcpHeard_ = false;
    attached_ = true;
}

void RtpTransport::detach() {
    // std::mutex is not recursive. Called from a handler on the receive thread, this lock would
    // block forever on the handlerMutex_ that the thread already holds.
    std::lock_guard handlers(handlerMutex_);
    std::lock_guard lock(mutex_);
    attached_ = false;
    rtpHandler_ = nullptr;
    rtcpHandler_ = nullptr;
}

sockaddr_in RtpTransport::remoteRtp() const {
    std::lock_guard lock(mutex_);
    return remoteRtp_;
}

sockaddr_in RtpTransport::remoteRtcp() const {
    std::lock_guard lock(mutex_);
    return remoteRtcp_;
}

RtpTransport::Counters RtpTransport::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

int RtpTransport::send(bool rtcp, const uint8_t* data, std::size_t size) {
    sockaddr_in to;
    {
        std::lock_guard lock(mutex_);
        if (!attached_)
            return Status::InvalidOperation;
        // The destination is copied under the lock and sendto runs outside it, so the receive
        // thread is never held up by a send. MSG_DONTWAIT makes a full socket buffer an error
        // instead of a block.
        to = rtcp ? remoteRtcp_ : remoteRtp_;
    }
    const auto sent = ::sendto(rtcp ? rtcpSocket_ : rtpSocket_, data, size, MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == ssize_t(size) ? Status::Success : Status::fromErrno(errno);
}

void RtpTransport::receiveLoop() {
    // Index 0 is RTP, 1 is RTCP and 2 is the wake eventfd. Only 0 and 1 are read.
    pollfd fds[3] = {{rtpSocket_, POLLIN, 0}, {rtcpSocket_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    uint8_t buffer[MaxDatagram];
    while (!stopping_) {
        // Infinite timeout. A poll error such as EINTR just retries.
        if (::poll(fds, 3, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            // Reads one datagram per ready socket per wakeup. MSG_DONTWAIT stops a spurious
            // readiness from blocking.
            const auto n = ::recvfrom(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&from), &length);
            if (n <= 0 || from.sin_family != AF_INET)
                continue;
            if (i == 0)
                onRtp(buffer, std::size_t(n), from);
            else
                onRtcp(buffer, std::size_t(n), from);
        }
    }
}

void RtpTransport::onRtp(const uint8_t* data, std::size_t size, const sockaddr_in& from) {
    // handlerMutex_ is held across the handler call, but mutex_ only while deciding. A handler may
    // therefore call send(), which takes mutex_.
    std::lock_guard handlers(handlerMutex_);
    PacketHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!attached_)
            return;
        // Example with SwitchAfterPackets 10: nine packets in a row from source X are dropped and
        // counted in foreignDiscarded. The tenth moves remoteRtp_ to X and is delivered. A packet
        // from the current remote resets the run, and a third source restarts it at 1.
        if (!sameAddress(from, remoteRtp_)) {
            if (candidateCount_ > 0 && sameAddress(from, candidate_)) {
                ++candidateCount_;
            } else {
                candidate_ = from;
                candidateCount_ = 1;
            }
            if (candidateCount_ < SwitchAfterPackets) {
                ++counters_.foreignDiscarded;
                return;
            }
            remoteRtp_ = from;
            if (!rtcpHeard_) {
                // Until any RTCP has arrived, RTCP follows the new source at its port + 1. The
                // uint16_t cast wraps 65535 to 0.
                remoteRtcp_ = from;
                remoteRtcp_.sin_port = htons(uint16_t(ntohs(from.sin_port) + 1));
            }
            ++counters_.switches;
        }
        candidateCount_ = 0;
        handler = rtpHandler_;
    }
    if (handler)
        handler(data, size);
}

void RtpTransport::onRtcp(const uint8_t* data, std::size_t size, const sockaddr_in& from) {
    std::lock_guard handlers(handlerMutex_);
    PacketHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!attached_)
            return;
        // Reports go back where the peer's reports come from.
        rtcpHeard_ = true;
        // Any RTCP sender is accepted at once, with no run needed. From then on, RTP switches no
        // longer move the RTCP destination.
        remoteRtcp_ = from;
        handler = rtcpHandler_;
    }
    if (handler)
        handler(data, size);
}

} // namespace stack
