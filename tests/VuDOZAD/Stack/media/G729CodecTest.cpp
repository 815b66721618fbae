// SPDX-License-Identifier: GPL-3.0-or-later
// The G.729 factory and codec operations as the media stack calls them.
#include "VuDOZAD/Stack/media/G729Codec.h"
#include "ErrorTitles.h"
#include "Signal.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace stack;

namespace {

const CodecInfo G729Info{MediaType::Audio, 18, "G729", 8000, 1};

// Fails the n-th allocation (1-based), counting from installation; restores on destruction.
class FailingAllocator {
public:
    // The allocator that was replaced is kept so the destructor can restore it. calls_ is declared
    // before previous_, so it is already zero when this allocator is installed.
    explicit FailingAllocator(int failAt)
        : failAt_(failAt), previous_(setG729Allocator({alloc, release, this})) {}
    ~FailingAllocator() { setG729Allocator(previous_); }
    int calls() const { return calls_; }

private:
    // self is the context given at install. Only the call whose running count equals failAt_ gets
    // null, and every other call gets a zeroed block; with failAt 3, calls 1 and 2 succeed and
    // call 3 fails.
    static void* alloc(size_t size, void* self) {
        auto* me = static_cast<FailingAllocator*>(self);
        return ++me->calls_ == me->failAt_ ? nullptr : std::calloc(1, size);
    }
    // Blocks come from calloc, so free releases them whatever the context.
    static void release(void* block, void*) { std::free(block); }
    int failAt_;
    int calls_ = 0;
    G729Allocator previous_;
};

class G729CodecTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success); }

    // init must run before open; vad is the only setting changed from the manager's defaults.
    Codec* openCodec(bool vad = false) {
        Codec* codec = nullptr;
        EXPECT_EQ(manager().allocCodec(G729Info, &codec), Status::Success);
        CodecParam param;
        EXPECT_EQ(manager().defaultParam(G729Info, &param), Status::Success);
        param.setting.vad = vad;
        EXPECT_EQ(codec->op->init(codec), Status::Success);
        EXPECT_EQ(codec->op->open(codec, &param), Status::Success);
        return codec;
    }
    // Close must succeed before the manager takes the codec back.
    void closeCodec(Codec* codec) {
        EXPECT_EQ(codec->op->close(codec), Status::Success);
        EXPECT_EQ(manager().deallocCodec(codec), Status::Success);
    }
    CodecManager& manager() { return *endpoint.codecManager(); }

    MediaEndpoint endpoint;
};

// minSnr is in dB, and [minLag, maxLag] bounds the delay at which the decoded signal best matches
// the input.
struct RoundTripCase {
    const char* name;
    std::vector<int16_t> signal;
    double minSnr;
    int minLag, maxLag;
    bool searchAllLags = true;
};

TEST_F(G729CodecTest, RoundTripThroughEncodeParseDecode) {
    const RoundTripCase cases[] = {
        // The sine repeats every 18 samples: its lag is looked for in the expected range only.
        {"sine 440 Hz", mediatest::sine(440, 8000, 16000), 15.0, 30, 50, false},
        {"chirp 300-3000 Hz", mediatest::chirp(300, 3000, 6000, 16000), 8.0, 35, 45},
    };
    for (const auto& c : cases) {
        Codec* codec = openCodec();
        std::vector<int16_t> out;
        // Each step codes 160 samples (320 bytes) into a 20-byte packet, which parse splits into
        // two 10-byte frames that each decode to 80 samples.
        for (size_t at = 0; at + 160 <= c.signal.size(); at += 160) {
            Frame in{FrameType::Audio, const_cast<int16_t*>(c.signal.data() + at), 320, at};
            uint8_t packet[20];
            Frame coded{FrameType::None, packet, 0, 0};
            ASSERT_EQ(codec->op->encode(codec, &in, sizeof packet, &coded), Status::Success);
            ASSERT_EQ(coded.size, 20u);
            Frame frames[4];
            unsigned count = 4;
            // The encoder's output timestamp is passed back in as the packet's start timestamp.
            ASSERT_EQ(codec->op->parse(codec, packet, coded.size, &coded.timestamp, &count, frames),
                      Status::Success);
            ASSERT_EQ(count, 2u);
            for (unsigned f = 0; f < count; ++f) {
                int16_t pcm[80];
                Frame decoded{FrameType::None, pcm, 0, 0};
                ASSERT_EQ(codec->op->decode(codec, &frames[f], sizeof pcm, &decoded),
                          Status::Success);
                out.insert(out.end(), pcm, pcm + 80);
            }
        }
        // Lags 0 to 80 are searched unless searchAllLags is false, in which case only the case's
        // own range is searched; either way, the best lag must fall inside that range.
        const auto best = c.searchAllLags
                              ? mediatest::bestLagSnr(c.signal, out, 0, 80, 20 * 80)
                              : mediatest::bestLagSnr(c.signal, out, c.minLag, c.maxLag, 20 * 80);
        EXPECT_GE(best.snrDb, c.minSnr) << c.name;
        EXPECT_GE(best.lag, c.minLag) << c.name;
        EXPECT_LE(best.lag, c.maxLag) << c.name;
        closeCodec(codec);
    }
}

TEST_F(G729CodecTest, OpsLimits) {
    Codec* codec = openCodec();
    uint8_t packet[30] = {};
    const uint64_t t = 1000;
    struct ParseCase {
        size_t size;
        unsigned count, made;
    };
    // Each frame is 10 bytes. 20 and 22 bytes both give 2 frames (the 2 extra bytes are dropped),
    // 2 bytes give none, and a count of 1 caps the result at 1. Frames point into packet at
    // 10-byte steps, with timestamps 80 samples apart: 1000, 1080.
    for (const ParseCase c : {ParseCase{20, 8, 2}, {22, 8, 2}, {2, 8, 0}, {20, 1, 1}}) {
        Frame frames[8];
        unsigned count = c.count;
        ASSERT_EQ(codec->op->parse(codec, packet, c.size, &t, &count, frames), Status::Success);
        EXPECT_EQ(count, c.made) << c.size;
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_EQ(frames[i].timestamp, t + 80 * i);
            EXPECT_EQ(frames[i].size, 10u);
            EXPECT_EQ(frames[i].buf, packet + 10 * i);
        }
    }
    unsigned count = 2;
    Frame frames[2];
    // A null timestamp, count or frame array is refused.
    EXPECT_EQ(codec->op->parse(codec, packet, 20, nullptr, &count, frames),
              Status::InvalidArgument);
    EXPECT_EQ(codec->op->parse(codec, packet, 20, &t, nullptr, frames), Status::InvalidArgument);
    EXPECT_EQ(codec->op->parse(codec, packet, 20, &t, &count, nullptr), Status::InvalidArgument);

    std::vector<int16_t> pcm = mediatest::sine(440, 3000, 160);
    struct EncodeCase {
        size_t inBytes;
        unsigned outLength;
        int status;
        size_t outSize;
    };
    // 200 bytes is not one 160-sample input, and 19 bytes cannot hold the 20-byte output; on
    // either failure coded.size stays 0.
    for (const EncodeCase c : {EncodeCase{320, 20, Status::Success, 20},
                               {200, 20, Status::CodecPcmFrameLength, 0},
                               {320, 19, Status::CodecFrameTooShort, 0}}) {
        Frame in{FrameType::Audio, pcm.data(), c.inBytes, 0};
        uint8_t out[20];
        Frame coded{FrameType::None, out, 0, 0};
        EXPECT_EQ(codec->op->encode(codec, &in, c.outLength, &coded), c.status) << c.inBytes;
        EXPECT_EQ(coded.size, c.outSize);
    }

    // packet starts all zero, so every byte becomes 7, which gives decode non-zero bits.
    for (uint8_t& b : packet)
        b = uint8_t(b * 31 + 7);
    int16_t first[80];
    int16_t whole[80];
    int16_t shortOut[80];
    Frame ten{FrameType::Audio, packet, 10, 5};
    Frame thirty{FrameType::Audio, packet, 30, 5};
    Frame nine{FrameType::Audio, packet, 9, 5};
    Frame outFirst{FrameType::None, first, 0, 0};
    Frame outWhole{FrameType::None, whole, 0, 0};
    Frame outShort{FrameType::None, shortOut, 0, 0};
    // A 10-byte frame needs 160 output bytes, a 9-byte frame is too short to decode, and a null
    // input or output is refused.
    EXPECT_EQ(codec->op->decode(codec, &ten, 159, &outShort), Status::CodecPcmTooShort);
    EXPECT_EQ(codec->op->decode(codec, &nine, 160, &outShort), Status::CodecFrameTooShort);
    EXPECT_EQ(codec->op->decode(codec, nullptr, 160, &outShort), Status::InvalidArgument);
    EXPECT_EQ(codec->op->decode(codec, &ten, 160, nullptr), Status::InvalidArgument);
    // The same first 10 bytes from the same state decode alike, whatever follows them.
    Codec* twin = openCodec();
    ASSERT_EQ(codec->op->decode(codec, &ten, 160, &outFirst), Status::Success);
    ASSERT_EQ(twin->op->decode(twin, &thirty, 160, &outWhole), Status::Success);
    EXPECT_EQ(outWhole.size, 160u);
    EXPECT_EQ(outWhole.timestamp, 5u);
    EXPECT_EQ(outWhole.type, FrameType::Audio);
    EXPECT_TRUE(std::equal(first, first + 80, whole));
    closeCodec(twin);
    closeCodec(codec);
}

// Silence gives empty frames until 5 s after the last coded frame (0 at open), also when the
// timestamps cross the 32-bit wrap; speech is always coded.
TEST_F(G729CodecTest, VadSendsOneFramePerFiveSecondsOfSilence) {
    struct VadCase {
        uint64_t start, firstCoded;
    };
    // At 8 kHz, 40000 samples is 5 s. The second case starts 20000 samples before 2^32, and wrap +
    // 40000 truncates to 40000 in 32 bits: the same 5 s after open's last coded timestamp of 0 as
    // in the first case.
    const uint64_t wrap = uint64_t(1) << 32;
    for (const VadCase c : {VadCase{0, 40000}, {wrap - 20000, wrap + 40000}}) {
        Codec* codec = openCodec(true);
        std::vector<int16_t> zeros(160, 0);
        std::vector<int16_t> speech = mediatest::sine(440, 4000, 160);
        uint8_t out[20];
        // Every encode keeps the input timestamp, whether it yields a coded frame or an empty one.
        auto encode = [&](std::vector<int16_t>& pcm, uint64_t ts) {
            Frame in{FrameType::Audio, pcm.data(), 320, ts};
            Frame coded{FrameType::None, out, 0, 0};
            EXPECT_EQ(codec->op->encode(codec, &in, sizeof out, &coded), Status::Success);
            EXPECT_EQ(coded.timestamp, ts);
            return coded;
        };
        for (uint64_t ts = c.start; ts < c.firstCoded; ts += 160) {
            const Frame f = encode(zeros, ts);
            ASSERT_EQ(f.type, FrameType::None) << ts;
            ASSERT_EQ(f.size, 0u);
        }
        // Once a silent frame is coded, the next one is empty again; the next coded frame comes
        // 40000 samples later.
        EXPECT_EQ(encode(zeros, c.firstCoded).size, 20u);
        EXPECT_EQ(encode(zeros, c.firstCoded + 160).size, 0u);
        EXPECT_EQ(encode(zeros, c.firstCoded + 40000 - 160).size, 0u);
        EXPECT_EQ(encode(zeros, c.firstCoded + 40000).size, 20u);
        // Speech after that is coded in every frame, with no 5 s wait.
        for (uint64_t ts = c.firstCoded + 40160; ts < c.firstCoded + 42000; ts += 160)
            EXPECT_EQ(encode(speech, ts).size, 20u);
        closeCodec(codec);
    }
}

// Three runs over the same 1600 samples must give identical bits: a fresh codec, a codec closed
// and reopened, and the first codec reopened after use. This means open has to reset the encoder
// state.
TEST_F(G729CodecTest, EncodersAndDecodersOpenedAtDifferentTimesAgree) {
    const auto signal = mediatest::chirp(200, 2000, 5000, 1600);
    auto run = [&](Codec* codec) {
        // Each 160 samples code to 20 bytes, one eighth of the sample count, so bits holds
        // signal.size() / 8 bytes and each packet lands at at / 8.
        std::vector<uint8_t> bits(signal.size() / 8);
        for (size_t at = 0; at < signal.size(); at += 160) {
            Frame in{FrameType::Audio, const_cast<int16_t*>(signal.data() + at), 320, at};
            Frame out{FrameType::None, bits.data() + at / 8, 0, 0};
            EXPECT_EQ(codec->op->encode(codec, &in, 20, &out), Status::Success);
        }
        return bits;
    };
    Codec* first = openCodec();
    const auto a = run(first);
    Codec* second = openCodec();
    ASSERT_EQ(second->op->close(second), Status::Success);
    CodecParam param;
    manager().defaultParam(G729Info, &param);
    ASSERT_EQ(second->op->open(second, &param), Status::Success); // re-open reuses the blocks
    EXPECT_EQ(run(second), a);
    EXPECT_EQ(first->op->open(first, &param), Status::Success);
    EXPECT_EQ(run(first), a);
    closeCodec(first);
    closeCodec(second);
}

TEST_F(G729CodecTest, FactoryRegistrationAndAttributes) {
    // Registering the factory leaves exactly one G729 entry in the manager.
    EXPECT_EQ(pjmedia_codec_g729_init(&endpoint), Status::Success);
    EXPECT_EQ(manager().findCodecs("G729").size(), 1u);

    CodecFactory* f = g729Factory();
    CodecParam param;
    ASSERT_EQ(f->op->defaultAttr(f, &G729Info, &param), Status::Success);
    EXPECT_EQ(param.info.clockRate, 8000u);
    EXPECT_EQ(param.info.channelCount, 1u);
    // 8000 bps with 10 ms frames is 10 bytes per frame, the frame size that parse uses.
    EXPECT_EQ(param.info.avgBps, 8000u);
    EXPECT_EQ(param.info.maxBps, 8000u);
    EXPECT_EQ(param.info.frameTimeMs, 10u);
    EXPECT_EQ(param.info.pcmBitsPerSample, 16u);
    EXPECT_EQ(param.info.pt, 18u);
    EXPECT_EQ(param.setting.framesPerPacket, 2u);
    EXPECT_FALSE(param.setting.vad || param.setting.cng || param.setting.penh || param.setting.plc);
    ASSERT_EQ(param.setting.decFmtp.size(), 1u);
    EXPECT_EQ(param.setting.decFmtp[0].name, "annexb");
    EXPECT_EQ(param.setting.decFmtp[0].value, "no");
    EXPECT_TRUE(param.setting.encFmtp.empty());

    CodecInfo infos[2];
    unsigned count = 0;
    // enumCodecs reads count as the room in infos: zero room or a null array is refused, and on
    // success count becomes the number written, which is one.
    EXPECT_EQ(f->op->enumCodecs(f, &count, infos), Status::InvalidArgument);
    count = 2;
    EXPECT_EQ(f->op->enumCodecs(f, &count, nullptr), Status::InvalidArgument);
    ASSERT_EQ(f->op->enumCodecs(f, &count, infos), Status::Success);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(codecId(infos[0]), "G729/8000/1");

    CodecInfo pcmu{MediaType::Audio, 0, "PCMU", 8000, 1};
    // testAlloc rejects PCMU and accepts the G729 info.
    EXPECT_EQ(f->op->testAlloc(f, &pcmu), Status::CodecUnsupported);
    EXPECT_EQ(f->op->testAlloc(f, &G729Info), Status::Success);
    Codec* codec = nullptr;
    // Failed allocCodec calls must leave codec at null.
    EXPECT_EQ(f->op->allocCodec(nullptr, &G729Info, &codec), Status::InvalidArgument);
    EXPECT_EQ(f->op->allocCodec(f, nullptr, &codec), Status::InvalidArgument);
    EXPECT_EQ(f->op->allocCodec(f, &G729Info, nullptr), Status::InvalidArgument);
    EXPECT_EQ(f->op->deallocCodec(f, nullptr), Status::InvalidArgument);
    EXPECT_EQ(codec, nullptr);

    codec = openCodec();
    EXPECT_EQ(f->op->deallocCodec(nullptr, codec), Status::InvalidArgument);
    // recover is a null pointer, so a caller must check it before concealing a loss.
    EXPECT_EQ(codec->op->recover, nullptr);
    // modify refuses a payload type other than 18 and accepts a change of VAD.
    param.info.pt = 96;
    EXPECT_EQ(codec->op->modify(codec, &param), Status::InvalidPayloadType);
    param.info.pt = 18;
    param.setting.vad = true;
    EXPECT_EQ(codec->op->modify(codec, &param), Status::Success);
    closeCodec(codec);
}

// Deinit after the endpoint is gone succeeds, and each later init registers G729 again, which is
// found here under the lower-case name.
TEST_F(G729CodecTest, DeinitWithoutInitSucceedsAndRepeats) {
    endpoint.destroy();
    EXPECT_EQ(pjmedia_codec_g729_deinit(), Status::Success);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success);
        EXPECT_EQ(manager().findCodecs("g729").size(), 1u);
        endpoint.destroy();
    }
}

// Each allocation of alloc and open fails in turn; nothing leaks (checked under LSan).
TEST_F(G729CodecTest, AllocationFailuresFreeWhatWasMade) {
    // failAt picks which allocation fails, allocFails says whether allocCodec itself fails, and
    // status is the code expected from the call that fails.
    struct Step {
        int failAt;
        bool allocFails;
        int status;
    };
    // Allocations: instance, silence detector (alloc); encoder block, decoder block (open).
    for (const Step s : {Step{1, true, Status::NoMemory},
                         {2, true, Status::NoMemory},
                         {3, false, Status::CodecFailed},
                         {4, false, Status::CodecFailed}}) {
        // The allocator is scoped to one step, so the count starts over and the previous allocator
        // is restored before the next step.
        FailingAllocator failing(s.failAt);
        Codec* codec = nullptr;
        const int alloc = manager().allocCodec(G729Info, &codec);
        if (s.allocFails) {
            EXPECT_EQ(alloc, s.status) << s.failAt;
            continue;
        }
        ASSERT_EQ(alloc, Status::Success);
        CodecParam param;
        manager().defaultParam(G729Info, &param);
        EXPECT_EQ(codec->op->open(codec, &param), s.status) << s.failAt;
        // After a failed open the codec is still deallocated, which must free what alloc made.
        EXPECT_EQ(manager().deallocCodec(codec), Status::Success);
    }
}

TEST_F(G729CodecTest, RegistrationFailureStopsTheEndpointWithItsTitle) {
    endpoint.destroy();
    ErrorRecorder errors;
    {
        // The first allocation after install fails during registration, so init returns NoMemory
        // and leaves the endpoint uninitialised.
        FailingAllocator failing(1); // the factory lock
        MediaEndpoint other;
        EXPECT_EQ(other.init(MediaConfig{}), Status::NoMemory);
        EXPECT_FALSE(other.isInitialized());
    }
    // The scope has ended, so the allocator is restored and other is gone; the recorder holds the
    // single title that init reported.
    EXPECT_EQ(mediatest::errorTitles(errors),
              std::vector<std::string>{"Error initializing G729 codec"});
}

} // namespace
