// SPDX-License-Identifier: GPL-3.0-or-later
// Network input of the media stack: the first byte picks RTP (through the jitter buffer and
// every codec's parse and decode), RTCP, or SDP; the rest is the datagram or body.
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/JitterBuffer.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/RtcpPacket.h"
#include "VuDOZAD/Stack/media/RtpPacket.h"
#include "VuDOZAD/Stack/media/SdpSession.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace stack;

// Allocates and opens each codec the default endpoint lists, skipping any whose allocation fails.
// The destructor closes and frees each one.
struct Codecs {
    Codecs() {
        endpoint.init(MediaConfig{});
        for (const auto& entry : endpoint.codecManager()->codecs()) {
            Codec* codec = nullptr;
            CodecParam param;
            if (endpoint.codecManager()->allocCodec(entry.info, &codec) != Status::Success)
                continue;
            endpoint.codecManager()->defaultParam(entry.info, &param);
            codec->op->open(codec, &param);
            codecs.push_back(codec);
        }
    }
    ~Codecs() {
        for (Codec* codec : codecs) {
            codec->op->close(codec);
            endpoint.codecManager()->deallocCodec(codec);
        }
    }
    MediaEndpoint endpoint;
    std::vector<Codec*> codecs;
};

// Parses the datagram as RTP, then offers the payload to each codec in turn. Each frame a codec
// splits out goes into the jitter buffer, and each whole frame the buffer hands back is decoded.
void fuzzRtp(const uint8_t* data, std::size_t size) {
    // Static, so the codecs are set up once for the whole run rather than once per input.
    static Codecs codecs;
    RtpHeader header;
    const uint8_t* payload = nullptr;
    std::size_t payloadSize = 0;
    if (parseRtp(data, size, &header, &payload, &payloadSize) != Status::Success)
        return;
    // A fresh buffer for each input, shared by all codecs of that input.
    JitterBuffer jb(JitterBuffer::Config{});
    for (Codec* codec : codecs.codecs) {
        Frame frames[64];
        // Holds the capacity of `frames` on entry and is read back as the frame count after parse.
        unsigned count = 64;
        const uint64_t ts = header.timestamp;
        // A fresh copy for each codec, so changes one parse makes to its buffer never reach the
        // next codec.
        std::vector<uint8_t> copy(payload, payload + payloadSize);
        if (codec->op->parse(codec, copy.data(), copy.size(), &ts, &count, frames) !=
            Status::Success)
            continue;
        for (unsigned i = 0; i < count; ++i) {
            jb.put(uint32_t(frames[i].timestamp), static_cast<uint8_t*>(frames[i].buf),
                   frames[i].size, header.marker);
            uint8_t bytes[160];
            std::size_t got = 0;
            if (jb.get(bytes, &got) != JitterBuffer::Result::Frame)
                continue;
            int16_t pcm[160];
            Frame in{FrameType::Audio, bytes, got, frames[i].timestamp};
            Frame out{FrameType::None, pcm, 0, 0};
            // The output room is given in bytes: sizeof pcm is 320 for 160 samples.
            codec->op->decode(codec, &in, sizeof pcm, &out);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // An empty input has no selector byte.
    if (size < 1)
        return 0;
    // The selector byte picks the path: 0 is RTP, 1 is RTCP, 2 is SDP. For example, 0x04 gives 4 %
    // 3 = 1, which is RTCP. The byte is then dropped from the data.
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 0) {
        fuzzRtp(data, size);
    } else if (kind == 1) {
        RtcpReport report;
        parseRtcp(data, size, &report);
    } else {
        // The rest is taken as text with its explicit size, so embedded NUL bytes stay in.
        SdpSession sdp;
        sdp.parse(std::string(reinterpret_cast<const char*>(data), size));
    }
    return 0;
}
