// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/G711Codec.h"
#include "VuDOZAD/Stack/base/Status.h"

#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/G711Law.h"
#include "VuDOZAD/Stack/media/G711Plc.h"
#include "VuDOZAD/Stack/media/VadRule.h"

#include <new>

namespace stack {
namespace {

constexpr unsigned ClockRate = 8000;
constexpr unsigned FrameTimeMs = 10;
// 8000 × 10 / 1000 = 80 samples per frame; G.711 uses one byte per sample, so also 80 bytes.
constexpr unsigned SamplesPerFrame = ClockRate * FrameTimeMs / 1000;
// Static RTP payload types; isG711 accepts only these two.
constexpr unsigned PtPcmu = 0;
constexpr unsigned PtPcma = 8;

// One allocation holds the Codec and its state; codec.codecData points back here, which is how
// instanceOf recovers the instance.
struct G711Instance {
    Codec codec;
    unsigned pt = PtPcmu;
    bool vad = false;
    bool plc = false;
    uint64_t lastEncoded = 0;
    SilenceDetector detector{ClockRate, SamplesPerFrame};
    G711Plc concealment;
};

G711Instance* instanceOf(Codec* codec) {
    return static_cast<G711Instance*>(codec->codecData);
}

bool isG711(unsigned pt) {
    return pt == PtPcmu || pt == PtPcma;
}

int testAlloc(CodecFactory*, const CodecInfo* info) {
    return info && isG711(info->pt) ? Status::Success : Status::CodecUnsupported;
}

// Starts from a default CodecParam, then fills it; 64000 bps is 8000 samples × 8 bits, and two 10
// ms frames make a 20 ms packet.
int defaultAttr(CodecFactory*, const CodecInfo* info, CodecParam* param) {
    if (!info || !param || !isG711(info->pt))
        return Status::CodecUnsupported;
    *param = CodecParam{};
    param->info.clockRate = ClockRate;
    param->info.channelCount = 1;
    param->info.avgBps = 64000;
    param->info.maxBps = 64000;
    param->info.frameTimeMs = FrameTimeMs;
    param->info.pcmBitsPerSample = 16;
    param->info.pt = info->pt;
    param->setting.framesPerPacket = 2;
    param->setting.vad = true;
    param->setting.plc = true;
    return Status::Success;
}

int enumCodecs(CodecFactory*, unsigned* count, CodecInfo* codecs) {
    // Needs room for both entries or refuses all of them.
    if (!count || !codecs || *count < 2)
        return Status::InvalidArgument;
    codecs[0] = CodecInfo{MediaType::Audio, PtPcmu, "PCMU", ClockRate, 1};
    codecs[1] = CodecInfo{MediaType::Audio, PtPcma, "PCMA", ClockRate, 1};
    *count = 2;
    return Status::Success;
}

int codecInit(Codec*) {
    return Status::Success;
}

// Reopening resets VAD history and concealment state, so nothing carries over from a previous
// session.
int codecOpen(Codec* codec, const CodecParam* param) {
    G711Instance* g = instanceOf(codec);
    g->pt = param->info.pt;
    g->vad = param->setting.vad;
    g->plc = param->setting.plc;
    g->lastEncoded = 0;
    g->concealment.reset();
    return Status::Success;
}

int codecClose(Codec*) {
    return Status::Success;
}

int codecModify(Codec* codec, const CodecParam* param) {
    G711Instance* g = instanceOf(codec);
    // The payload type picks the companding law, so modify may change VAD and PLC but not the law.
    if (param->info.pt != g->pt)
        return Status::InvalidPayloadType;
    g->vad = param->setting.vad;
    g->plc = param->setting.plc;
    return Status::Success;
}

// Whole 10 ms frames first; a shorter tail (an odd ptime) is still speech and becomes a frame.
int codecParse(Codec*, void* packet, std::size_t size, const uint64_t* timestamp,
               unsigned* frameCount, Frame* frames) {
    // One byte per sample, so the timestamp advances by the byte offset. For 200 bytes with room
    // for 4 frames: 80, 80 and 40 bytes at ts, ts+80 and ts+160. frameCount is in/out, and bytes
    // beyond the capacity are left unparsed.
    if (!timestamp || !frameCount || !frames)
        return Status::InvalidArgument;
    unsigned made = 0;
    std::size_t offset = 0;
    while (offset < size && made < *frameCount) {
        const std::size_t n = std::min<std::size_t>(SamplesPerFrame, size - offset);
        frames[made] =
            Frame{FrameType::Audio, static_cast<uint8_t*>(packet) + offset, n, *timestamp + offset};
        offset += n;
        ++made;
    }
    *frameCount = made;
    return Status::Success;
}

int codecEncode(Codec* codec, const Frame* input, unsigned outputBufferLength, Frame* output) {
    if (!input || !output)
        return Status::InvalidArgument;
    G711Instance* g = instanceOf(codec);
    // Input is 16-bit PCM, so an odd byte count is refused; the output needs one byte per sample.
    const std::size_t samples = input->size / 2;
    if (input->size % 2 != 0)
        return Status::CodecPcmFrameLength;
    if (outputBufferLength < samples)
        return Status::CodecFrameTooShort;
    // When VAD judges the frame silent, an empty frame goes out instead of encoded audio.
    if (g->vad && vadSuppresses(g->detector, *input, g->lastEncoded)) {
        makeEmptyFrame(*input, output);
        return Status::Success;
    }
    const auto* pcm = static_cast<const int16_t*>(input->buf);
    auto* out = static_cast<uint8_t*>(output->buf);
    // The payload type chosen at open picks A-law for PCMA and µ-law otherwise.
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = g->pt == PtPcma ? linearToAlaw(pcm[i]) : linearToUlaw(pcm[i]);
    output->type = FrameType::Audio;
    output->size = samples;
    output->timestamp = input->timestamp;
    return Status::Success;
}

int codecDecode(Codec* codec, const Frame* input, unsigned outputBufferLength, Frame* output) {
    if (!input || !output)
        return Status::InvalidArgument;
    G711Instance* g = instanceOf(codec);
    // Each encoded byte becomes one 16-bit sample, so the output needs twice the input size in
    // bytes.
    if (outputBufferLength < input->size * 2)
        return Status::CodecPcmTooShort;
    const auto* in = static_cast<const uint8_t*>(input->buf);
    auto* pcm = static_cast<int16_t*>(output->buf);
    for (std::size_t i = 0; i < input->size; ++i)
        pcm[i] = g->pt == PtPcma ? alawToLinear(in[i]) : ulawToLinear(in[i]);
    // Decoded frames feed the concealment history that codecRecover draws on.
    if (g->plc)
        g->concealment.good(pcm, input->size);
    output->type = FrameType::Audio;
    output->size = input->size * 2;
    output->timestamp = input->timestamp;
    return Status::Success;
}

// Produces one 10 ms frame, 160 bytes, from the concealment history; refused when PLC is off.
int codecRecover(Codec* codec, unsigned outputBufferLength, Frame* output) {
    if (!output)
        return Status::InvalidArgument;
    G711Instance* g = instanceOf(codec);
    if (!g->plc)
        return Status::InvalidOperation;
    if (outputBufferLength < SamplesPerFrame * 2)
        return Status::CodecPcmTooShort;
    g->concealment.lost(static_cast<int16_t*>(output->buf), SamplesPerFrame);
    output->type = FrameType::Audio;
    output->size = SamplesPerFrame * 2;
    return Status::Success;
}

const CodecOps G711CodecOps = {codecInit,  codecOpen,   codecClose,  codecModify,
                               codecParse, codecEncode, codecDecode, codecRecover};

int allocCodec(CodecFactory* factory, const CodecInfo* info, Codec** codec) {
    if (!info || !codec || !isG711(info->pt))
        return Status::InvalidArgument;
    // nothrow new lets allocation failure return NoMemory instead of throwing.
    auto* g = new (std::nothrow) G711Instance;
    if (!g)
        return Status::NoMemory;
    g->pt = info->pt;
    g->codec = Codec{factory, &G711CodecOps, g};
    *codec = &g->codec;
    return Status::Success;
}

int deallocCodec(CodecFactory* factory, Codec* codec) {
    // Refuses a codec that belongs to another factory.
    if (!codec || codec->factory != factory)
        return Status::InvalidArgument;
    delete instanceOf(codec);
    return Status::Success;
}

const CodecFactoryOps G711FactoryOps = {testAlloc, defaultAttr, enumCodecs, allocCodec,
                                        deallocCodec};

} // namespace

// base_ is what the manager stores; it carries the factory ops and a pointer back to this object.
G711Factory::G711Factory() : base_{&G711FactoryOps, this} {}

// Returns Success if already registered. manager_ is set only when registration succeeds, so a
// failed init can be retried.
int G711Factory::init(CodecManager* manager) {
    if (manager_)
        return Status::Success;
    if (!manager)
        return Status::InvalidOperation;
    const int status = manager->registerFactory(&base_);
    if (status == Status::Success)
        manager_ = manager;
    return status;
}

int G711Factory::deinit() {
    if (!manager_)
        return Status::Success;
    // manager_ is cleared even when unregistering fails, and that status is returned.
    const int status = manager_->unregisterFactory(&base_);
    manager_ = nullptr;
    return status;
}

} // namespace stack
