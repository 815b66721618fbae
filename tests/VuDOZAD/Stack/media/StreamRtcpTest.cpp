// SPDX-License-Identifier: GPL-3.0-or-later
// Two streams on loopback exchanging RTCP through a relay that drops every fourth RTP packet
// one way and holds every RTCP packet back: the report blocks carry the fraction lost and
// what the far end needs for the round-trip time (LSR, DLSR). And the loss count a stream keeps
// (what its reports say) when the first packets come out of order.
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/RtpPacket.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/media/Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

using namespace stack;
using namespace std::chrono_literals;

namespace {

constexpr auto kRtcpDelay = 40ms;

// Stands between stream A and stream B: A's RTP reaches B except every fourth packet, B's RTP
// reaches A, and RTCP goes both ways `kRtcpDelay` late. Each side sees the relay at one
// address per flow, so it sends where it hears from.
class Relay {
public:
    Relay(uint16_t rtpA, uint16_t rtpB) : to_{rtpA, rtpB}, thread_([this] { run(); }) {}
    ~Relay() {
        stop_ = true;
        thread_.join();
    }
    // Where side 0 (A) and side 1 (B) send RTP; RTCP goes to the second socket of each pair.
    sockaddr_in rtpFor(int side) const { return rtp_[side].address(); }
    sockaddr_in rtcpFor(int side) const { return rtcp_[side].address(); }
    int rtcpForwardedTo(int side) const { return rtcpForwarded_[side].load(); }

private:
    struct Held {
        int toSide;
        bool rtcp;
        std::vector<uint8_t> packet;
    };
    void run() {
        std::multimap<std::chrono::steady_clock::time_point, Held> held;
        int rtpFromA = 0;
        while (!stop_) {
            bool idle = true;
            for (int from = 0; from < 2; ++from) {
                const int to = 1 - from;
                if (std::vector<uint8_t> p = rtp_[from].receive(0); !p.empty()) {
                    idle = false;
                    if (from == 1 || ++rtpFromA % 4 != 0)
                        held.emplace(std::chrono::steady_clock::now(), Held{to, false, p});
                }
                if (std::vector<uint8_t> p = rtcp_[from].receive(0); !p.empty()) {
                    idle = false;
                    held.emplace(std::chrono::steady_clock::now() + kRtcpDelay, Held{to, true, p});
                }
            }
            const auto now = std::chrono::steady_clock::now();
            while (!held.empty() && held.begin()->first <= now) {
                const Held& h = held.begin()->second;
                // Sent from the socket the receiving side sends to.
                if (h.rtcp) {
                    rtcp_[h.toSide].sendTo(uint16_t(to_[h.toSide] + 1), h.packet);
                    ++rtcpForwarded_[h.toSide];
                } else {
                    rtp_[h.toSide].sendTo(to_[h.toSide], h.packet);
                }
                held.erase(held.begin());
            }
            if (idle)
                std::this_thread::sleep_for(200us);
        }
    }

    mediatest::UdpTestSocket rtp_[2];
    mediatest::UdpTestSocket rtcp_[2];
    uint16_t to_[2];
    std::atomic<int> rtcpForwarded_[2] = {0, 0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Side {
public:
    Side(MediaEndpoint& endpoint, uint16_t port) {
        RtpTransportConfig config;
        config.port = port;
        config.boundAddress = "127.0.0.1";
        EXPECT_EQ(RtpTransport::create(config, &transport), Status::Success);
        CodecManager& codecs = *endpoint.codecManager();
        EXPECT_EQ(codecs.findByPayload(0, "PCMU", 8000, &info.codec), Status::Success);
        EXPECT_EQ(codecs.defaultParam(info.codec, &info.param), Status::Success);
        info.rtpPt = 0;
        info.cname = "side@127.0.0.1";
    }
    void start(MediaEndpoint& endpoint, const sockaddr_in& rtp, const sockaddr_in& rtcp) {
        info.remoteRtp = rtp;
        info.remoteRtcp = rtcp;
        ASSERT_EQ(Stream::create(*endpoint.codecManager(), *transport, info, sender, &stream),
                  Status::Success);
    }
    // Hands the stream `frames` bridge frames of a tone, a little faster than real time.
    void talk(int frames) {
        std::vector<int16_t> frame(info.bridgeSamplesPerFrame);
        for (int f = 0; f < frames; ++f) {
            for (std::size_t i = 0; i < frame.size(); ++i)
                frame[i] = int16_t((i % 16 < 8) ? 4000 : -4000);
            stream->putFrame(frame.data());
            std::this_thread::sleep_for(1ms);
        }
    }

    std::unique_ptr<RtpTransport> transport;
    StreamInfo info;
    RtpSenderState sender;
    std::unique_ptr<Stream> stream;
};

template <class Condition> bool waitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(StreamRtcp, ReportBlocksCarryTheFractionLostAndTheRoundTrip) {
    MediaEndpoint endpoint;
    ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success);
    const uint16_t base = mediatest::freePortRun(4);
    Side a(endpoint, base), b(endpoint, uint16_t(base + 2));
    Relay relay(a.transport->rtpPort(), b.transport->rtpPort());
    a.start(endpoint, relay.rtpFor(0), relay.rtcpFor(0));
    b.start(endpoint, relay.rtpFor(1), relay.rtcpFor(1));

    // A sends 300 packets, three in four arriving, and its first sender report (due after 5
    // to 5.5 s of its audio, 250 to 275 frames).
    const int packets = 300;
    a.talk(packets);
    ASSERT_TRUE(waitUntil(
        [&] { return relay.rtcpForwardedTo(1) >= 1 && b.stream->stats().rxPackets >= 225; }));
    EXPECT_EQ(b.stream->stats().rxPackets, 225u);
    // B answers with its own first report, about A's stream.
    b.talk(packets);
    ASSERT_TRUE(waitUntil([&] { return a.stream->stats().hasRoundTrip; }));
    const StreamStats seen = a.stream->stats();
    // Packets 4, 8, ... 300 lost of 299 expected (the highest that came is the 299th): 74/299.
    EXPECT_EQ(seen.peerLost, 74);
    EXPECT_EQ(seen.peerFractionLost, 74 * 256 / 299);
    // The relay holds each report 40 ms each way; the rest is scheduling on a loaded machine.
    const double injected = 2 * double(kRtcpDelay.count());
    EXPECT_GE(seen.roundTripMs, injected - 1);
    EXPECT_LE(seen.roundTripMs, injected + 20);
}

// Packets from a plain peer, sent in the order of the case: each an offset from the first
// sequence number sent. Reordering at the start must not hide a packet that never came.
TEST(StreamRtcp, LossCountsFromTheFirstPacketSentWhateverCameFirst) {
    struct Case {
        const char* name;
        uint16_t firstSeq;
        std::vector<uint16_t> arrivals;
        int64_t lost;
    };
    const Case cases[] = {
        {"in order, the third missing", 1000, {0, 1, 3, 4, 5}, 1},
        {"the first few scrambled, the seventh missing", 1000, {4, 1, 3, 0, 5, 2, 7, 8}, 1},
        {"scrambled across the wrap", 65533, {3, 1, 0, 2, 5}, 1},
        {"the first sent came last", 1000, {1, 2, 3, 5, 0}, 1},
    };
    MediaEndpoint endpoint;
    ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success);
    for (const Case& c : cases) {
        mediatest::UdpTestSocket peer;
        Side side(endpoint, mediatest::freePortRun(2));
        side.start(endpoint, peer.address(), peer.address());
        std::vector<uint8_t> packet(RtpHeaderSize + 160, 0xFF);
        for (const uint16_t offset : c.arrivals) {
            const uint16_t seq = uint16_t(c.firstSeq + offset);
            writeRtpHeader(RtpHeader{false, 0, seq, 160u * offset, 0x1234}, packet.data());
            peer.sendTo(side.transport->rtpPort(), packet);
        }
        ASSERT_TRUE(waitUntil(
            [&] { return side.stream->stats().rxPackets == c.arrivals.size(); }))
            << c.name;
        EXPECT_EQ(side.stream->stats().lost, c.lost) << c.name;
    }
}

} // namespace
