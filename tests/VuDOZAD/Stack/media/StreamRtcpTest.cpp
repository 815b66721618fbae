// SPDX-License-Identifier: GPL-3.0-or-later
// Two streams on loopback exchanging RTCP through a relay that drops every fourth RTP packet
// one way and holds every RTCP packet back: the report blocks carry the fraction lost and
// what the far end needs for the round-trip time (LSR, DLSR).
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/RtcpPacket.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/media/Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using namespace stack;
using namespace std::chrono_literals;

namespace {

constexpr auto kRtcpDelay = 40ms;

// The wall clock as the middle 32 bits of an NTP timestamp (1/65536 s), the units and the clock
// of LSR, DLSR and the streams' own stamps.
uint32_t ntpMiddleNow() {
    constexpr uint64_t unixToNtp = 2208988800ull;
    const auto micros = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
    return uint32_t(((micros / 1000000 + unixToNtp) << 16) | ((micros % 1000000) << 16) / 1000000);
}

double ntpUnitsToMs(uint32_t units) {
    return units * 1000.0 / 65536;
}

// An RTCP packet the relay passed on: what it said, and when it reached and left the relay.
struct RelayedReport {
    int fromSide = 0;
    stack::RtcpReport report;
    uint32_t arrived = 0; // NTP middle bits
    uint32_t forwarded = 0;
};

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
    // The first report from `side` that `pick` accepts, once the relay has passed it on.
    template <class Pick> std::optional<RelayedReport> forwardedFrom(int side, Pick pick) const {
        std::lock_guard lock(mutex_);
        for (const RelayedReport& seen : reports_) {
            if (seen.fromSide == side && seen.forwarded != 0 && pick(seen.report))
                return seen;
        }
        return std::nullopt;
    }

private:
    struct Held {
        int toSide;
        bool rtcp;
        std::vector<uint8_t> packet;
        std::size_t report = 0; // its entry in reports_, for RTCP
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
                    held.emplace(std::chrono::steady_clock::now() + kRtcpDelay,
                                 Held{to, true, p, noteArrival(from, p)});
                }
            }
            const auto now = std::chrono::steady_clock::now();
            while (!held.empty() && held.begin()->first <= now) {
                const Held& h = held.begin()->second;
                // Sent from the socket the receiving side sends to.
                if (h.rtcp) {
                    rtcp_[h.toSide].sendTo(uint16_t(to_[h.toSide] + 1), h.packet);
                    noteForwarded(h.report);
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

    std::size_t noteArrival(int fromSide, const std::vector<uint8_t>& packet) {
        RelayedReport seen{fromSide, {}, ntpMiddleNow(), 0};
        stack::parseRtcp(packet.data(), packet.size(), &seen.report);
        std::lock_guard lock(mutex_);
        reports_.push_back(seen);
        return reports_.size() - 1;
    }
    void noteForwarded(std::size_t report) {
        const uint32_t now = ntpMiddleNow();
        std::lock_guard lock(mutex_);
        reports_[report].forwarded = now;
    }

    mutable std::mutex mutex_;
    std::vector<RelayedReport> reports_;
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
    const uint32_t seenAt = ntpMiddleNow();
    // Packets 4, 8, ... 300 lost of 299 expected (the highest that came is the 299th): 74/299.
    EXPECT_EQ(seen.peerLost, 74);
    EXPECT_EQ(seen.peerFractionLost, 74 * 256 / 299);
    // What the round trip must be follows from what was measured on the way, whatever the
    // machine's load: A's sender report says when it left, B's report (a sender report too,
    // as B talks) when B wrote it, and the relay when each reached and left it.
    const std::optional<RelayedReport> ours =
        relay.forwardedFrom(0, [](const RtcpReport& r) { return r.isSender; });
    const std::optional<RelayedReport> echo = relay.forwardedFrom(1, [&](const RtcpReport& r) {
        return r.hasBlock && r.block.ssrc == a.sender.ssrc && r.block.lsr != 0;
    });
    ASSERT_TRUE(ours && echo);
    ASSERT_TRUE(echo->report.isSender);
    const RtcpReportBlock& block = echo->report.block;
    EXPECT_EQ(block.lsr, uint32_t(ours->report.sender.ntp >> 16));
    // B held A's report from its arrival, after the relay passed it on, until B wrote its own;
    // at least half that time, the rest being the hand-over from the relay to B's thread.
    const uint32_t bWrote = uint32_t(echo->report.sender.ntp >> 16);
    const uint32_t awayAtB = bWrote - ours->forwarded;
    EXPECT_LE(block.dlsr, awayAtB + 1);
    EXPECT_GE(block.dlsr, awayAtB / 2);
    // At least what the relay held both reports; at most from A's send until the test saw the
    // result, less B's hold.
    const uint32_t relayHeld =
        (ours->forwarded - ours->arrived) + (echo->forwarded - echo->arrived);
    EXPECT_GE(seen.roundTripMs, ntpUnitsToMs(relayHeld) - 0.1);
    EXPECT_GE(seen.roundTripMs, 2 * double(kRtcpDelay.count()) - 1);
    EXPECT_LE(seen.roundTripMs, ntpUnitsToMs(seenAt - block.lsr - block.dlsr) + 0.1);
}

} // namespace
