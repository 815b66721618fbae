// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/RtpPacket.h"

namespace stack {
namespace {

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

// Skips the fixed header, the CSRC list and any extension, then removes padding. All outputs are
// written only on success.
int parseRtp(const uint8_t* data, std::size_t size, RtpHeader* header, const uint8_t** payload,
             std::size_t* payloadSize) {
    if (!data || size < RtpHeaderSize || (data[0] >> 6) != 2)
        return Status::InvalidArgument;
    const bool padding = data[0] & 0x20;
    const bool extension = data[0] & 0x10;
    // Each CSRC adds four bytes. For example, a CSRC count of 2 puts the payload or extension at
    // offset 20.
    std::size_t offset = RtpHeaderSize + 4u * (data[0] & 0x0F);
    if (offset > size)
        return Status::InvalidArgument;
    if (extension) {
        if (offset + 4 > size)
            return Status::InvalidArgument;
        // The extension length counts 32-bit words after the extension's own 4-byte header.
        offset += 4 + 4u * be16(data + offset + 2);
        if (offset > size)
            return Status::InvalidArgument;
    }
    std::size_t end = size;
    if (padding) {
        const uint8_t pad = data[size - 1];
        // The padding count includes its own byte, so 0 is invalid. The padding must also fit
        // within the bytes after the headers.
        if (pad == 0 || pad > end - offset)
            return Status::InvalidArgument;
        end -= pad;
    }
    header->marker = data[1] & 0x80;
    header->pt = data[1] & 0x7F;
    header->seq = be16(data + 2);
    header->timestamp = be32(data + 4);
    header->ssrc = be32(data + 8);
    *payload = data + offset;
    *payloadSize = end - offset;
    return Status::Success;
}

// Always writes version 2 with no padding, extension or CSRC list, so `out` needs RtpHeaderSize
// bytes. The payload type is masked to 7 bits.
std::size_t writeRtpHeader(const RtpHeader& header, uint8_t* out) {
    out[0] = 0x80;
    out[1] = uint8_t((header.marker ? 0x80 : 0) | (header.pt & 0x7F));
    out[2] = uint8_t(header.seq >> 8);
    out[3] = uint8_t(header.seq);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = uint8_t(header.timestamp >> (24 - 8 * i));
        out[8 + i] = uint8_t(header.ssrc >> (24 - 8 * i));
    }
    return RtpHeaderSize;
}

} // namespace stack
