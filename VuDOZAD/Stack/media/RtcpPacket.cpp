// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/RtcpPacket.h"

#include <algorithm>
#include <cstring>

namespace stack {
namespace {

constexpr uint8_t PtSr = 200;
constexpr uint8_t PtRr = 201;
constexpr uint8_t PtSdes = 202;

// Reads a big-endian 32-bit word.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Writes `v` big-endian and advances `p` past the four bytes.
void put32(uint8_t*& p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        *p++ = uint8_t(v >> (24 - 8 * i));
}

// The first byte holds version 2 (0x80) with the count in the low bits. The length field is the
// size in 32-bit words minus one: an RR with one block is 32 bytes, which gives 7.
void putHeader(uint8_t*& p, unsigned count, uint8_t pt, std::size_t bytes) {
    *p++ = uint8_t(0x80 | count);
    *p++ = pt;
    const std::size_t words = bytes / 4 - 1;
    *p++ = uint8_t(words >> 8);
    *p++ = uint8_t(words);
}

RtcpReportBlock readBlock(const uint8_t* p) {
    RtcpReportBlock b;
    b.ssrc = be32(p);
    b.fractionLost = p[4];
    const uint32_t lost = uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
    // Sign-extends the 24-bit field. 0xFFFFFF becomes -1, and 0x000005 stays 5.
    b.cumulativeLost = (lost & 0x800000) ? int32_t(lost | 0xFF000000u) : int32_t(lost);
    b.highestSeq = be32(p + 8);
    b.jitter = be32(p + 12);
    b.lsr = be32(p + 16);
    b.dlsr = be32(p + 20);
    return b;
}

} // namespace

std::size_t writeRtcpReport(const RtcpReport& report, std::string_view cname, uint8_t* out,
                            std::size_t capacity) {
    // An SR with one block takes 8 + 20 + 24 = 52 bytes.
    const std::size_t reportBytes = 8 + (report.isSender ? 20 : 0) + (report.hasBlock ? 24 : 0);
    const std::size_t nameLength = std::min<std::size_t>(cname.size(), 255);
    // SDES chunk: SSRC, CNAME item (type, length, text), end item, padded to 32 bits.
    const std::size_t sdesBytes = (4 + 4 + 2 + nameLength + 1 + 3) / 4 * 4;
    // Returns 0 without writing anything when the buffer is null or too small.
    if (!out || capacity < reportBytes + sdesBytes)
        return 0;
    uint8_t* p = out;
    putHeader(p, report.hasBlock ? 1 : 0, report.isSender ? PtSr : PtRr, reportBytes);
    put32(p, report.ssrc);
    if (report.isSender) {
        put32(p, uint32_t(report.sender.ntp >> 32));
        put32(p, uint32_t(report.sender.ntp));
        put32(p, report.sender.rtpTimestamp);
        put32(p, report.sender.packets);
        put32(p, report.sender.octets);
    }
    if (report.hasBlock) {
        const RtcpReportBlock& b = report.block;
        put32(p, b.ssrc);
        // Only the low 24 bits of the two's-complement value are kept, so -1 is written as
        // 0xFFFFFF.
        put32(p, uint32_t(b.fractionLost) << 24 | (uint32_t(b.cumulativeLost) & 0xFFFFFF));
        put32(p, b.highestSeq);
        put32(p, b.jitter);
        put32(p, b.lsr);
        put32(p, b.dlsr);
    }
    uint8_t* sdes = p;
    putHeader(p, 1, PtSdes, sdesBytes);
    put32(p, report.ssrc);
    *p++ = 1; // CNAME
    *p++ = uint8_t(nameLength);
    std::memcpy(p, cname.data(), nameLength);
    p += nameLength;
    // Zeroes everything from the end of the name to the end of the chunk. This gives the end item
    // and the padding, and is always at least one byte.
    std::memset(p, 0, sdesBytes - std::size_t(p - sdes));
    return reportBytes + sdesBytes;
}

// Walks every sub-packet, checking version and length even after an SR or RR has been found, so a
// malformed later part fails the whole packet. `report` is written only on success.
int parseRtcp(const uint8_t* data, std::size_t size, RtcpReport* report) {
    if (!data || !report || size < 8)
        return Status::InvalidArgument;
    bool found = false;
    std::size_t offset = 0;
    while (offset < size) {
        if (size - offset < 4)
            return Status::InvalidArgument;
        const uint8_t* p = data + offset;
        if ((p[0] >> 6) != 2)
            return Status::InvalidArgument;
        const std::size_t bytes = 4 * (std::size_t(p[2] << 8 | p[3]) + 1);
        if (bytes > size - offset)
            return Status::InvalidArgument;
        const unsigned count = p[0] & 0x1F;
        const uint8_t pt = p[1];
        if (!found && (pt == PtSr || pt == PtRr)) {
            const std::size_t fixed = 8 + (pt == PtSr ? 20 : 0);
            // The packet must have room for all `count` blocks, even though only the first is
            // read.
            if (bytes < fixed + 24u * count)
                return Status::InvalidArgument;
            RtcpReport r;
            r.ssrc = be32(p + 4);
            r.isSender = pt == PtSr;
            if (r.isSender) {
                r.sender.ntp = uint64_t(be32(p + 8)) << 32 | be32(p + 12);
                r.sender.rtpTimestamp = be32(p + 16);
                r.sender.packets = be32(p + 20);
                r.sender.octets = be32(p + 24);
            }
            if (count > 0) {
                r.hasBlock = true;
                r.block = readBlock(p + fixed);
            }
            *report = r;
            found = true;
        }
        offset += bytes;
    }
    // NotFound when every part is well formed but none is an SR or RR, for example a packet that
    // is only SDES.
    return found ? Status::Success : Status::NotFound;
}

} // namespace stack
