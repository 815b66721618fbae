// SPDX-License-Identifier: GPL-3.0-or-later
// Two streams on loopback exchanging RTCP through a relay that drops every fourth RTP packet
// one way and holds every RTCP packet back: the report blocks carry the fraction lost and
// what the far end needs for the round-trip time (LSR, DLSR). And the loss count a stream keeps
// (what its reports say) when the first packets come out of order.
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/RtcpPacket.h"
#include "VuDOZAD/Stack/media/RtpPacket.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/media/Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace stack;
using namespace std::chrono_literals;

namespace {

constexpr auto kRtcpDelay = 40ms;

// The wall clock as the middle 32 bits of an NTP timestamp (1/65536 s): the clock and the units
// of the streams' sender reports, LSR and DLSR.
uint32_t ntpMiddleNow() {
    constexpr uint64_t unixToNtp = 2208988800ull;
    const auto micros = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
    return uint32_t(((micros / 1000000 + unixToNtp) << 16) | ((micros % 1000000) << 16) / 1000000);
}

// A span between two such times (or a DLSR) in ms.
double ntpUnitsToMs(uint32_t units) {
    return int32_t(units) * 1000.0 / 65536;
}

// An RTCP packet the relay passed on: what it said, and NTP middle bits bracketing its stay:
// taken after it came in (so after its sender let it go) and before it went on (so before the
// far side could take it in).
struct RelayedReport {
    int fromSide = 0;
    RtcpReport report;
    uint32_t arrivedBy = 0;
    uint32_t leftAfter = 0;
};

// Stands between stream A and stream B: A's RTP reaches B except every fourth packet, B's RTP
// reaches A, and RTCP goes both ways `kRtcpDelay` late, noted as it passes. Each side sees the
// relay at one address per flow, so it sends where it hears from.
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
    // The reports from `side` that `pick` accepts, as the relay passed them on.
    template <class Pick> std::vector<RelayedReport> forwardedFrom(int side, Pick pick) const {
        std::lock_guard lock(mutex_);
        std::vector<RelayedReport> found;
        for (const RelayedReport& seen : reports_) {
            if (seen.fromSide == side && pick(seen.report))
                found.push_back(seen);
        }
        return found;
    }

private:
    struct Held {
        int toSide;
        bool rtcp;
        std::vector<uint8_t> packet;
        uint32_t arrivedBy = 0; // for RTCP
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
                                 Held{to, true, p, ntpMiddleNow()});
                }
            }
            const auto now = std::chrono::steady_clock::now();
            while (!held.empty() && held.begin()->first <= now) {
                const Held& h = held.begin()->second;
                // Sent from the socket the receiving side sends to.
                if (h.rtcp) {
                    noteForwarded(1 - h.toSide, h);
                    rtcp_[h.toSide].sendTo(uint16_t(to_[h.toSide] + 1), h.packet);
                } else {
                    rtp_[h.toSide].sendTo(to_[h.toSide], h.packet);
                }
                held.erase(held.begin());
            }
            if (idle)
                std::this_thread::sleep_for(200us);
        }
    }

    void noteForwarded(int fromSide, const Held& held) {
        RelayedReport seen{fromSide, {}, held.arrivedBy, ntpMiddleNow()};
        parseRtcp(held.packet.data(), held.packet.size(), &seen.report);
        std::lock_guard lock(mutex_);
        reports_.push_back(seen);
    }

    mutable std::mutex mutex_;
    std::vector<RelayedReport> reports_;
    mediatest::UdpTestSocket rtp_[2];
    mediatest::UdpTestSocket rtcp_[2];
    uint16_t to_[2];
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

    // B talks a little first, so that A's sender report carries a block about B's stream and
    // B's stats show when B has taken that report in.
    b.talk(5);
    ASSERT_TRUE(waitUntil([&] { return a.stream->stats().rxPackets >= 5; }));
    // A sends 300 packets, three in four arriving, and its first sender report (due after 5
    // to 5.5 s of its audio, 250 to 275 frames).
    const int packets = 300;
    a.talk(packets);
    ASSERT_TRUE(waitUntil([&] {
        const StreamStats atB = b.stream->stats();
        return atB.hasPeerReport && atB.rxPackets >= 225;
    }));
    const uint32_t bHeldOursBy = ntpMiddleNow();
    EXPECT_EQ(b.stream->stats().rxPackets, 225u);
    // B answers with its own first report, about A's stream.
    b.talk(packets);
    ASSERT_TRUE(waitUntil([&] { return a.stream->stats().hasRoundTrip; }));
    const StreamStats seen = a.stream->stats();
    const uint32_t seenBy = ntpMiddleNow();
    // Packets 4, 8, ... 300 lost of 299 expected (the highest that came is the 299th): 74/299.
    EXPECT_EQ(seen.peerLost, 74);
    EXPECT_EQ(seen.peerFractionLost, 74 * 256 / 299);

    // The round trip is judged by what the reports and the relay show, whatever the scheduling
    // of a loaded machine added to it. A's report, and B's one answer to it:
    const std::vector<RelayedReport> ours =
        relay.forwardedFrom(0, [](const RtcpReport& r) { return r.isSender; });
    const std::vector<RelayedReport> answers = relay.forwardedFrom(1, [&](const RtcpReport& r) {
        return r.isSender && r.hasBlock && r.block.ssrc == a.sender.ssrc && r.block.lsr != 0;
    });
    ASSERT_EQ(ours.size(), 1u);
    ASSERT_EQ(answers.size(), 1u);
    const RtcpReportBlock& block = answers[0].report.block;
    EXPECT_EQ(block.lsr, uint32_t(ours[0].report.sender.ntp >> 16));
    // B held A's report (DLSR) from taking it in, after the relay let it go and before B's
    // stats showed it, until writing its answer: after stamping the answer's sender time and
    // before the answer reached the relay. 1 ms spares the difference between the wall clock
    // of these times and the clock B times its hold by.
    const uint32_t bWrote = uint32_t(answers[0].report.sender.ntp >> 16);
    const double slackMs = 1;
    EXPECT_LE(ntpUnitsToMs(block.dlsr),
              ntpUnitsToMs(answers[0].arrivedBy - ours[0].leftAfter) + slackMs);
    EXPECT_GE(ntpUnitsToMs(block.dlsr), ntpUnitsToMs(bWrote - bHeldOursBy) - slackMs);
    // A took the answer in after the relay let it go and before the test saw the result; the
    // relay held each report 40 ms.
    const uint32_t lsrAndDlsr = block.lsr + block.dlsr;
    EXPECT_GE(seen.roundTripMs, ntpUnitsToMs(answers[0].leftAfter - lsrAndDlsr) - slackMs);
    EXPECT_LE(seen.roundTripMs, ntpUnitsToMs(seenBy - lsrAndDlsr) + slackMs);
    EXPECT_GE(seen.roundTripMs, 2 * double(kRtcpDelay.count()) - slackMs);
}

// An RTP packet from a plain peer.
struct Arrival {
    uint16_t seq;
    uint32_t ssrc = 0x1234;
};

// The stats of a fresh stream that `arrivals` came to (20 ms PCMU packets from a plain peer, in
// this order), once it has taken or dropped each of them; nothing if it has not in time.
std::optional<StreamStats> statsAfter(MediaEndpoint& endpoint,
                                      const std::vector<Arrival>& arrivals) {
    mediatest::UdpTestSocket peer;
    Side side(endpoint, mediatest::freePortRun(2));
    side.start(endpoint, peer.address(), peer.address());
    std::vector<uint8_t> packet(RtpHeaderSize + 160, 0xFF);
    for (const Arrival& a : arrivals) {
        writeRtpHeader(RtpHeader{false, 0, a.seq, 160u * a.seq, a.ssrc}, packet.data());
        peer.sendTo(side.transport->rtpPort(), packet);
    }
    if (!waitUntil([&] {
            const StreamStats s = side.stream->stats();
            return s.rxPackets + s.discarded == arrivals.size();
        }))
        return std::nullopt;
    return side.stream->stats();
}

// Packets from a plain peer, sent in the order of the case: each an offset from the first
// sequence number sent. Reordering at the start must not hide a packet that never came.
TEST(StreamRtcp, LossCountsFromTheFirstPacketSentWhateverCameFirst) {
    struct Case {
        const char* name;
        uint16_t firstSeq;
        std::vector<uint16_t> offsets;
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
        std::vector<Arrival> arrivals;
        for (const uint16_t offset : c.offsets)
            arrivals.push_back({uint16_t(c.firstSeq + offset)});
        const std::optional<StreamStats> stats = statsAfter(endpoint, arrivals);
        ASSERT_TRUE(stats) << c.name;
        EXPECT_EQ(stats->rxPackets, arrivals.size()) << c.name;
        EXPECT_EQ(stats->lost, c.lost) << c.name;
    }
}

// A packet far from the sequence, or from another source, is taken for a restart only when the
// next one follows it; alone it is a stray (a late duplicate, a leftover of another stream):
// dropped, it neither counts nor resets the loss count of the stream it fell into.
TEST(StreamRtcp, AStrayPacketFarFromTheSequenceLeavesTheLossCountAlone) {
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        int64_t lost;
        uint64_t taken; // the rest are dropped
    };
    const uint32_t other = 0x5678;
    const Case cases[] = {
        {"a duplicate from long before", {{1000}, {1001}, {1003}, {800}, {1004}, {1005}}, 1, 5},
        {"a packet of another source",
         {{1000}, {1001}, {1003}, {1007, other}, {1004}, {1005}},
         1,
         5},
        {"a packet far ahead", {{1000}, {1001}, {1003}, {2000}, {1004}, {1005}}, 1, 5},
        {"a sender that renumbers", {{1000}, {1001}, {1003}, {2000}, {2001}, {2003}}, 1, 5},
        {"another source that goes on",
         {{1000}, {1001}, {1003}, {1500, other}, {1004}, {1501, other}, {1503, other}},
         1,
         6},
    };
    MediaEndpoint endpoint;
    ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success);
    for (const Case& c : cases) {
        const std::optional<StreamStats> stats = statsAfter(endpoint, c.arrivals);
        ASSERT_TRUE(stats) << c.name;
        EXPECT_EQ(stats->lost, c.lost) << c.name;
        EXPECT_EQ(stats->rxPackets, c.taken) << c.name;
    }
}

} // namespace
