// SPDX-License-Identifier: GPL-3.0-or-later
// G.711 companding, its codec operations and the loss concealment.
#include "Signal.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/G711Law.h"
#include "VuDOZAD/Stack/media/G711Plc.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stack;

namespace {

// A-law's silence code decodes to 8 rather than 0, so only µ-law gives back exactly 0 after a
// round trip through its silence code.
TEST(G711Law, SilenceCodesAndQuantisationError) {
    EXPECT_EQ(linearToAlaw(0), AlawSilence);
    EXPECT_EQ(linearToUlaw(0), UlawSilence);
    EXPECT_EQ(alawToLinear(AlawSilence), 8);
    EXPECT_EQ(ulawToLinear(UlawSilence), 0);
    // Every code decodes and re-encodes to itself (µ-law's two zeros aside), and every sample
    // comes back within half a step of its segment.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(linearToAlaw(alawToLinear(uint8_t(code))), code);
        // Code 0x7F is the second µ-law zero: it decodes to the same level as UlawSilence, and
        // encoding that level gives UlawSilence back rather than 0x7F, so it is skipped.
        if (code != 0x7F) {
            EXPECT_EQ(linearToUlaw(ulawToLinear(uint8_t(code))), code);
        }
    }
    // Steps of 7 from -32768 cover the whole range, ending at 32766, without testing every one of
    // the 65536 values.
    for (int s = -32768; s <= 32767; s += 7) {
        const int a = alawToLinear(linearToAlaw(int16_t(s)));
        const int u = ulawToLinear(linearToUlaw(int16_t(s)));
        // The allowed error grows with the sample's size: at s = 20000 it is 1250, and near zero
        // it bottoms out at 16; µ-law is always allowed at least 130.
        const int step = std::max(16, std::abs(s) / 16);
        ASSERT_LE(std::abs(a - s), step) << s;
        ASSERT_LE(std::abs(u - s), std::max(step, 130)) << s;
    }
}

class G711CodecTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success); }
    // Payload type 8 opens as PCMA and any other as PCMU. The manager's defaults are checked first
    // (VAD and PLC on, two 10 ms frames per packet), then PLC and VAD are overridden before open,
    // which takes the settings as they stand.
    Codec* open(unsigned pt, bool plc = true, bool vad = false) {
        const CodecInfo info{MediaType::Audio, pt, pt == 8 ? "PCMA" : "PCMU", 8000, 1};
        Codec* codec = nullptr;
        EXPECT_EQ(endpoint.codecManager()->allocCodec(info, &codec), Status::Success);
        CodecParam param;
        EXPECT_EQ(endpoint.codecManager()->defaultParam(info, &param), Status::Success);
        EXPECT_TRUE(param.setting.vad);
        EXPECT_TRUE(param.setting.plc);
        EXPECT_EQ(param.setting.framesPerPacket, 2u);
        EXPECT_EQ(param.info.frameTimeMs, 10u);
        param.setting.plc = plc;
        param.setting.vad = vad;
        EXPECT_EQ(codec->op->open(codec, &param), Status::Success);
        return codec;
    }
    // The codec is closed before the manager takes it back, so an open codec is never deallocated.
    void close(Codec* codec) {
        codec->op->close(codec);
        EXPECT_EQ(endpoint.codecManager()->deallocCodec(codec), Status::Success);
    }
    MediaEndpoint endpoint;
};

// Runs once for µ-law (0) and once for A-law (8) with PLC off. Each sample codes to one byte, so
// 160 samples (320 bytes) need 160 payload bytes, and 159 is refused.
TEST_F(G711CodecTest, EncodeParseDecodeAndLimits) {
    for (unsigned pt : {0u, 8u}) {
        Codec* codec = open(pt, false);
        auto signal = mediatest::sine(440, 8000, 160);
        Frame in{FrameType::Audio, signal.data(), 320, 0};
        uint8_t payload[160];
        Frame coded{FrameType::None, payload, 0, 0};
        EXPECT_EQ(codec->op->encode(codec, &in, 159, &coded), Status::CodecFrameTooShort);
        ASSERT_EQ(codec->op->encode(codec, &in, 160, &coded), Status::Success);
        EXPECT_EQ(coded.size, 160u);

        Frame frames[4];
        unsigned count = 4;
        const uint64_t ts = 800;
        // count goes in as the room in frames (4) and comes back as the number made. 150 bytes
        // split into an 80-byte frame and a 70-byte tail, whose timestamp is 800 + 80 = 880
        // because one byte is one sample.
        ASSERT_EQ(codec->op->parse(codec, payload, 150, &ts, &count, frames), Status::Success);
        ASSERT_EQ(count, 2u); // 80 + a 70-sample tail
        EXPECT_EQ(frames[1].timestamp, 880u);
        EXPECT_EQ(frames[1].size, 70u);

        int16_t pcm[160];
        Frame out{FrameType::None, pcm, 0, 0};
        // An 80-byte frame decodes to 80 samples, which is 160 bytes, so a 159-byte buffer is
        // refused.
        EXPECT_EQ(codec->op->decode(codec, &frames[0], 159, &out), Status::CodecPcmTooShort);
        ASSERT_EQ(codec->op->decode(codec, &frames[0], sizeof pcm, &out), Status::Success);
        EXPECT_EQ(out.size, 160u);
        for (int i = 0; i < 80; ++i)
            ASSERT_NEAR(pcm[i], signal[i], 260) << pt << " at " << i;
        // With PLC off, recover is refused instead of producing concealment.
        EXPECT_EQ(codec->op->recover(codec, sizeof pcm, &out), Status::InvalidOperation);
        close(codec);
    }
}

// 40 frames of 80 samples (400 ms) build history, 8 recover calls stand for 80 ms of loss, and
// then 10 more frames resume the signal; all output goes into one vector, so windows are taken by
// sample offset.
TEST_F(G711CodecTest, ConcealmentRepeatsPitchThenFadesAndMerges) {
    Codec* codec = open(8);
    const auto speech = mediatest::sine(200, 6000, 8000); // 40-sample period
    std::vector<int16_t> out;
    uint8_t payload[80];
    int16_t pcm[80];
    auto feed = [&](size_t at) {
        Frame in{FrameType::Audio, const_cast<int16_t*>(speech.data() + at), 160, at};
        Frame coded{FrameType::None, payload, 0, 0};
        ASSERT_EQ(codec->op->encode(codec, &in, sizeof payload, &coded), Status::Success);
        Frame decoded{FrameType::None, pcm, 0, 0};
        ASSERT_EQ(codec->op->decode(codec, &coded, sizeof pcm, &decoded), Status::Success);
        out.insert(out.end(), pcm, pcm + 80);
    };
    auto lose = [&] {
        Frame decoded{FrameType::None, pcm, 0, 0};
        ASSERT_EQ(codec->op->recover(codec, sizeof pcm, &decoded), Status::Success);
        out.insert(out.end(), pcm, pcm + 80);
    };
    size_t at = 0;
    for (; at < 40 * 80; at += 80)
        feed(at);
    const size_t lossStart = out.size();
    for (int i = 0; i < 8; ++i, at += 80) // 80 ms lost
        lose();
    for (int i = 0; i < 10; ++i, at += 80)
        feed(at);
    // The concealer delays its output by OverlapMax samples, so every window below is shifted by
    // that much to line up with the loss.
    const int delay = G711Plc::OverlapMax;
    // First 10 ms of loss: full level, still the tone; by 60 ms silence.
    const int16_t* first = out.data() + lossStart + delay;
    EXPECT_GT(mediatest::rms(first, 80), 3000);
    EXPECT_GT(mediatest::goertzelShare(first, 80, 200), 0.8);
    // first + 160 is 20 ms into the loss and already quieter than the first 10 ms; from 480
    // samples (60 ms) to the end of the 80 ms loss, all output is zero.
    EXPECT_LT(mediatest::rms(first + 160, 80), mediatest::rms(first, 80) * 0.85);
    EXPECT_EQ(mediatest::rms(out.data() + lossStart + delay + 480, 160), 0);
    // After the loss the output returns to the signal, with no jump over the merge.
    const int16_t* back = out.data() + lossStart + 640 + delay;
    for (int i = 1; i < 80; ++i)
        ASSERT_LT(std::abs(back[i] - back[i - 1]), 1500) << i;
    EXPECT_GT(mediatest::rms(back + 160, 160), 3000);
    close(codec);
}

} // namespace
