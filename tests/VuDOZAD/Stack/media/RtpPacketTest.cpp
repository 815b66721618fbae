// SPDX-License-Identifier: GPL-3.0-or-later
// RTP and RTCP wire formats: what we write reads back, and malformed input is refused.
#include "VuDOZAD/Stack/media/RtpPacket.h"
#include "VuDOZAD/Stack/media/RtcpPacket.h"

#include <gtest/gtest.h>

#include <vector>

using namespace stack;

namespace {

// Appends `payload` filler bytes of 0xAB after the given leading bytes; packet({0x80, 0, 0, 1}, 4)
// is 8 bytes, shorter than the 12-byte fixed header.
std::vector<uint8_t> packet(std::initializer_list<uint8_t> head, std::size_t payload) {
    std::vector<uint8_t> p(head);
    p.resize(p.size() + payload, 0xAB);
    return p;
}

TEST(RtpPacket, HeaderRoundTrip) {
    uint8_t buffer[32] = {};
    // Fields in order: marker, payload type 18, sequence 0xFFFE, timestamp, SSRC. The checks below
    // read them back in the same order.
    const RtpHeader h{true, 18, 0xFFFE, 0x89ABCDEF, 0x01020304};
    ASSERT_EQ(writeRtpHeader(h, buffer), RtpHeaderSize);
    RtpHeader back;
    const uint8_t* payload = nullptr;
    std::size_t size = 0;
    // The whole 32-byte buffer is parsed, so the 20 bytes after the 12-byte header are the
    // payload: it starts at buffer + 12 and has size 32 - 12 = 20.
    ASSERT_EQ(parseRtp(buffer, 32, &back, &payload, &size), Status::Success);
    EXPECT_TRUE(back.marker);
    EXPECT_EQ(back.pt, 18);
    EXPECT_EQ(back.seq, 0xFFFE);
    EXPECT_EQ(back.timestamp, 0x89ABCDEFu);
    EXPECT_EQ(back.ssrc, 0x01020304u);
    EXPECT_EQ(payload, buffer + 12);
    EXPECT_EQ(size, 20u);
}

TEST(RtpPacket, HeaderExtensionsCsrcAndPadding) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int status;
        std::size_t payloadOffset, payloadSize;
    };
    // A minimal header: 0x80 is version 2 with no padding, no extension and no CSRCs, then
    // sequence 1, timestamp 0 and SSRC 1.
    const std::vector<uint8_t> base{0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    // Swaps the first byte (version, P, X and CSRC count) and appends `tail` after the 12 header
    // bytes.
    auto with = [&](uint8_t first, std::vector<uint8_t> tail) {
        std::vector<uint8_t> p = base;
        p[0] = first;
        p.insert(p.end(), tail.begin(), tail.end());
        return p;
    };
    // Worked offsets. 0x81 declares one 4-byte CSRC, so the payload starts at 12 + 4 = 16 and the
    // last 2 bytes are the payload. 0x90 sets X: a 4-byte extension header whose length is one
    // 32-bit word, then that word, so the payload starts at 12 + 4 + 4 = 20 with 1 byte. 0xA0 sets
    // P: the last byte, 3, removes 3 of the 4 tail bytes and leaves 1. A padding count of 0, or of
    // 9 with only 2 bytes present, is refused.
    const Case cases[] = {
        {"too short", packet({0x80, 0, 0, 1}, 4), Status::InvalidArgument, 0, 0},
        {"version 1", with(0x40, {1, 2}), Status::InvalidArgument, 0, 0},
        {"version 0", with(0x00, {1, 2}), Status::InvalidArgument, 0, 0},
        {"csrc list", with(0x81, {9, 9, 9, 9, 1, 2}), Status::Success, 16, 2},
        {"csrc beyond end", with(0x82, {9, 9, 9, 9}), Status::InvalidArgument, 0, 0},
        {"extension", with(0x90, {0, 0, 0, 1, 7, 7, 7, 7, 5}), Status::Success, 20, 1},
        {"extension header cut", with(0x90, {0, 0}), Status::InvalidArgument, 0, 0},
        {"extension beyond end", with(0x90, {0, 0, 0, 2, 7, 7, 7, 7}), Status::InvalidArgument, 0,
         0},
        {"padding", with(0xA0, {1, 2, 0, 3}), Status::Success, 12, 1},
        {"padding zero", with(0xA0, {1, 2, 0, 0}), Status::InvalidArgument, 0, 0},
        {"padding beyond payload", with(0xA0, {1, 9}), Status::InvalidArgument, 0, 0},
        {"empty payload", base, Status::Success, 12, 0},
    };
    for (const Case& c : cases) {
        RtpHeader h;
        const uint8_t* payload = nullptr;
        std::size_t size = 0;
        // Offset and size are compared only for cases that should parse.
        EXPECT_EQ(parseRtp(c.data.data(), c.data.size(), &h, &payload, &size), c.status) << c.name;
        if (c.status == Status::Success) {
            EXPECT_EQ(payload - c.data.data(), std::ptrdiff_t(c.payloadOffset)) << c.name;
            EXPECT_EQ(size, c.payloadSize) << c.name;
        }
    }
}

TEST(RtcpPacket, ReportsRoundTripWithCname) {
    // Runs once as a sender report and once as a receiver report.
    for (const bool sender : {true, false}) {
        RtcpReport r;
        r.ssrc = 0xCAFEBABE;
        r.isSender = sender;
        r.sender = RtcpSenderInfo{0x1122334455667788ull, 160000, 500, 80000};
        r.hasBlock = true;
        // A negative cumulative loss (-3) tests the signed field, and a highest sequence of 70000
        // tests a value above 16 bits.
        r.block = RtcpReportBlock{0x0BADF00D, 25, -3, 70000, 123, 0xAABBCCDD, 65536};
        uint8_t buffer[RtcpMaxSize];
        const std::size_t size = writeRtcpReport(r, "user@127.0.0.1", buffer, sizeof buffer);
        ASSERT_GT(size, 0u);
        // RTCP lengths count 32-bit words, so the compound packet must be a multiple of 4 bytes.
        EXPECT_EQ(size % 4, 0u);
        // The second byte is the packet type: 200 for a sender report, 201 for a receiver report.
        EXPECT_EQ(buffer[1], sender ? 200 : 201);
        RtcpReport back;
        ASSERT_EQ(parseRtcp(buffer, size, &back), Status::Success);
        EXPECT_EQ(back.ssrc, r.ssrc);
        EXPECT_EQ(back.isSender, sender);
        if (sender) {
            EXPECT_EQ(back.sender.ntp, r.sender.ntp);
            EXPECT_EQ(back.sender.packets, 500u);
        }
        ASSERT_TRUE(back.hasBlock);
        EXPECT_EQ(back.block.cumulativeLost, -3);
        EXPECT_EQ(back.block.fractionLost, 25);
        EXPECT_EQ(back.block.jitter, 123u);
        EXPECT_EQ(back.block.highestSeq, 70000u);
        // Every cut of a valid compound packet is refused, never read past.
        for (std::size_t cut = 0; cut < size; ++cut) {
            // The report ends after 8 bytes of header and SSRC, 20 more of sender info for a
            // sender, and a 24-byte report block: 52 bytes for a sender, 32 for a receiver. A cut
            // at exactly that point drops only the CNAME part, and the result still parses.
            if (cut == 8 + (sender ? 20u : 0u) + 24u)
                continue; // the report alone is a valid packet
            EXPECT_NE(parseRtcp(buffer, cut, &back), Status::Success) << cut;
        }
    }
    uint8_t tiny[RtcpMaxSize];
    // With only 8 bytes of room no report fits, and the writer returns 0 rather than a partial
    // packet.
    EXPECT_EQ(writeRtcpReport(RtcpReport{}, "x", tiny, 8), 0u);
}

} // namespace
