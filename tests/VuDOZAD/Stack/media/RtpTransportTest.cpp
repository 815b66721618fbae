// SPDX-License-Identifier: GPL-3.0-or-later
// RTP/RTCP sockets on loopback: the port search and symmetric RTP.
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "UdpTestSocket.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace stack;
using mediatest::UdpTestSocket;

namespace {

// Binds to loopback, so the public address read back is 127.0.0.1.
RtpTransportConfig loopback(uint16_t port) {
    RtpTransportConfig c;
    c.port = port;
    c.boundAddress = "127.0.0.1";
    return c;
}

TEST(RtpTransport, BindSearchSkipsOccupiedPairsAndStartsAtTheBaseEachTime) {
    // Eight free ports in a row, base to base + 7, give room for four RTP/RTCP pairs.
    const uint16_t base = mediatest::freePortRun(8);
    ASSERT_NE(base, 0);
    // Taking base and base + 3 spoils the first two pairs, so base + 4 and base + 5 form the first
    // free pair.
    UdpTestSocket takenRtp(base);                // first pair: RTP taken
    UdpTestSocket takenRtcp(uint16_t(base + 3)); // second pair: RTCP taken
    std::unique_ptr<RtpTransport> t;
    ASSERT_EQ(RtpTransport::create(loopback(base), &t), Status::Success);
    EXPECT_EQ(t->rtpPort(), base + 4);
    EXPECT_EQ(t->publicAddress(), "127.0.0.1");
    // Both ports of a failed pair are released: the free RTCP port of the first pair binds.
    EXPECT_TRUE(UdpTestSocket(uint16_t(base + 1)).isBound());
    std::unique_ptr<RtpTransport> again;
    ASSERT_EQ(RtpTransport::create(loopback(base), &again), Status::Success);
    // The second transport starts its search at base again, skips the pair still held by `t`, and
    // lands on base + 6.
    EXPECT_EQ(again->rtpPort(), base + 6);
    t.reset();
    ASSERT_EQ(RtpTransport::create(loopback(base), &t), Status::Success);
    // Once `t` is reset, base + 4 is free again, and the search from base finds it.
    EXPECT_EQ(t->rtpPort(), base + 4); // not a remembered "next port"

    RtpTransportConfig bad = loopback(base);
    bad.boundAddress = "not-an-address";
    // An address that can't be parsed is refused before any bind.
    EXPECT_EQ(RtpTransport::create(bad, &t), Status::InvalidArgument);
}

TEST(RtpTransport, SymmetricRtpSwitchesAfterTenPacketsInARow) {
    const uint16_t base = mediatest::freePortRun(2);
    std::unique_ptr<RtpTransport> t;
    ASSERT_EQ(RtpTransport::create(loopback(base), &t), Status::Success);
    UdpTestSocket negotiated;
    UdpTestSocket other;
    sockaddr_in rtcp = negotiated.address();
    // The negotiated RTCP address is the negotiated RTP port + 1 on the same host.
    rtcp.sin_port = htons(uint16_t(negotiated.port() + 1));
    std::atomic<int> delivered{0};
    t->attach(
        negotiated.address(), rtcp, [&](const uint8_t*, std::size_t) { ++delivered; }, nullptr);

    const std::vector<uint8_t> pkt(20, 0x80);
    for (int i = 0; i < 5; ++i)
        other.sendTo(t->rtpPort(), pkt);
    // Five foreign packets, then one from the negotiated peer, reset the count; the 9 foreign
    // packets after it fall short of ten in a row.
    negotiated.sendTo(t->rtpPort(), pkt); // breaks the run
    for (int i = 0; i < 9; ++i)
        other.sendTo(t->rtpPort(), pkt);
    // 5 + 9 = 14 foreign packets are dropped, and only the single negotiated one reaches the
    // callback.
    ASSERT_TRUE(waitUntil([&] { return t->counters().foreignDiscarded == 14; }));
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(ntohs(t->remoteRtp().sin_port), negotiated.port());
    ASSERT_EQ(t->sendRtp(pkt.data(), pkt.size()), Status::Success);
    EXPECT_EQ(negotiated.receive(1000).size(), pkt.size());

    // This makes ten foreign packets in a row, so the transport switches its remote to `other` and
    // delivers this packet.
    other.sendTo(t->rtpPort(), pkt); // the tenth in a row
    ASSERT_TRUE(waitUntil([&] { return delivered == 2; }));
    EXPECT_EQ(t->counters().switches, 1u);
    EXPECT_EQ(ntohs(t->remoteRtp().sin_port), other.port());
    // With no RTCP heard from the new source, its RTCP address is taken as its RTP port + 1.
    EXPECT_EQ(ntohs(t->remoteRtcp().sin_port), other.port() + 1); // no RTCP heard yet
    ASSERT_EQ(t->sendRtp(pkt.data(), pkt.size()), Status::Success);
    EXPECT_EQ(other.receive(1000).size(), pkt.size());

    t->detach();
    // After detach, sending is refused and incoming packets no longer reach the callback.
    EXPECT_EQ(t->sendRtp(pkt.data(), pkt.size()), Status::InvalidOperation);
    other.sendTo(t->rtpPort(), pkt);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(delivered, 2);
}

} // namespace
