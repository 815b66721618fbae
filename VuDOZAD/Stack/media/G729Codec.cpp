// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/G729Codec.h"
#include "VuDOZAD/Stack/base/Status.h"

#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/VadRule.h"
#include "VuDOZAD/g729a/g729a.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace stack {
namespace {

constexpr unsigned G729Pt = 18;
constexpr unsigned ClockRate = 8000;
constexpr unsigned FrameSamples = G729A_FRAME_SAMPLES;
constexpr unsigned FrameBytes = G729A_FRAME_BYTES;
// Two bytes per 16-bit PCM sample.
constexpr unsigned PcmFrameBytes = FrameSamples * 2;

// calloc returns zeroed memory, as G729Allocator requires of any allocator.
void* defaultAlloc(std::size_t size, void*) {
    return std::calloc(1, size);
}
void defaultRelease(void* block, void*) {
    std::free(block);
}

// Every allocation and release in this file goes through this table, which setG729Allocator
// replaces.
G729Allocator allocator = {defaultAlloc, defaultRelease, nullptr};

void* allocate(std::size_t size) {
    return allocator.alloc(size, allocator.context);
}
// Null is skipped, so freeInstance can release blocks that were never made.
void release(void* block) {
    if (block)
        allocator.release(block, allocator.context);
}

// Makes a T in allocator memory; null when there is none.
template <class T, class... Args> T* make(Args&&... args) {
    // The constructor runs only when allocation succeeded; objects made here must go back through
    // destroy, not delete, so their memory returns through the allocator's release.
    void* memory = allocate(sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

// Runs the destructor explicitly, then hands the memory to release; null is ignored.
template <class T> void destroy(T* object) {
    if (object) {
        object->~T();
        release(object);
    }
}

// Per-instance codec state: the instance owns both state blocks and the silence detector, and
// freeInstance frees all three.
struct G729Private {
    void* encoder = nullptr; // g729a state blocks, made at the first open
    void* decoder = nullptr;
    unsigned pt = G729Pt;
    bool vadEnabled = false;
    SilenceDetector* vad = nullptr; // the instance's own
    // Passed to vadSuppresses on each encode with VAD on; reset to 0 by each open.
    uint64_t lastTx = 0;
};

// codecData of the embedded Codec points back at this object, which is how privOf and
// g729_dealloc_codec find it.
struct G729Instance {
    Codec codec;
    G729Private priv;
};

struct G729FactoryRecord {
    CodecFactory base;
    MediaEndpoint* endpoint = nullptr;
    std::mutex* lock = nullptr; // "g729 codecs"
};

G729FactoryRecord& record();

// Valid only for codecs made by g729_alloc_codec, where codecData is set to the enclosing
// G729Instance.
G729Private* privOf(Codec* codec) {
    return &static_cast<G729Instance*>(codec->codecData)->priv;
}

void freeInstance(G729Instance* g) {
    if (!g)
        return;
    // Also takes partly built instances from g729_alloc_codec's failure path. The state blocks are
    // deinitialised before their memory is released, and the instance itself goes last because it
    // holds the other pointers.
    g729a_enc_deinit(g->priv.encoder);
    g729a_dec_deinit(g->priv.decoder);
    release(g->priv.encoder);
    release(g->priv.decoder);
    destroy(g->priv.vad);
    destroy(g);
}

int g729_test_alloc(CodecFactory*, const CodecInfo* info) {
    // Accepts by payload type alone; the encoding name and clock rate are not checked.
    return info && info->pt == G729Pt ? Status::Success : Status::CodecUnsupported;
}

int g729_default_attr(CodecFactory*, const CodecInfo*, CodecParam* param) {
    if (!param)
        return Status::InvalidArgument;
    *param = CodecParam{};
    // The whole param was reset just above, so none of the caller's earlier values survive.
    param->info.clockRate = ClockRate;
    param->info.channelCount = 1;
    param->info.avgBps = 8000;
    param->info.maxBps = 8000;
    param->info.frameTimeMs = 10;
    param->info.pcmBitsPerSample = 16;
    param->info.pt = G729Pt;
    // Two frames of frameTimeMs 10 make 20 ms of audio per packet; the decoder's fmtp advertises
    // annexb=no.
    param->setting.framesPerPacket = 2;
    param->setting.decFmtp.push_back(FormatParam{"annexb", "no"});
    return Status::Success;
}

int g729_enum_codecs(CodecFactory*, unsigned* count, CodecInfo* codecs) {
    // *count holds the room in codecs on entry and the number written on return; zero room is an
    // error, not an empty list.
    if (!codecs || !count || *count == 0)
        return Status::InvalidArgument;
    codecs[0] = CodecInfo{MediaType::Audio, G729Pt, "G729", ClockRate, 1};
    *count = 1;
    return Status::Success;
}

int g729_init(Codec*) {
    // Nothing to set up here: the state blocks are made by the first open.
    return Status::Success;
}

int g729_open(Codec* codec, const CodecParam* param) {
    G729Private* p = privOf(codec);
    // The payload type is taken from param unchecked; modify later rejects any other one.
    p->pt = param->info.pt;
    // State blocks are allocated only when missing, so a reopen after close reuses them and only
    // reruns the init. If the decoder fails, the encoder stays allocated until freeInstance.
    if (!p->encoder)
        p->encoder = allocate(g729a_enc_mem_size());
    if (!p->encoder || !g729a_enc_init(p->encoder))
        return Status::CodecFailed;
    if (!p->decoder)
        p->decoder = allocate(g729a_dec_mem_size());
    if (!p->decoder || !g729a_dec_init(p->decoder))
        return Status::CodecFailed;
    p->vadEnabled = param->setting.vad;
    p->lastTx = 0;
    return Status::Success;
}

int g729_close(Codec* codec) {
    G729Private* p = privOf(codec);
    // Only deinitialises; the memory stays for a later open and is released in freeInstance.
    g729a_enc_deinit(p->encoder);
    g729a_dec_deinit(p->decoder);
    return Status::Success;
}

int g729_modify(Codec* codec, const CodecParam* param) {
    G729Private* p = privOf(codec);
    // Only the VAD setting can change on an open codec.
    if (param->info.pt != p->pt)
        return Status::InvalidPayloadType;
    p->vadEnabled = param->setting.vad;
    return Status::Success;
}

// Whole 10-byte frames; an Annex B tail (2 bytes) or any shorter remainder is dropped.
int g729_parse(Codec*, void* packet, std::size_t size, const uint64_t* timestamp,
               unsigned* frameCount, Frame* frames) {
    if (!timestamp || !frameCount || !frames)
        return Status::InvalidArgument;
    // *frameCount is the room in frames on entry and the count made on return. Frames point into
    // packet without copying, so it must outlive them, and their timestamps step by FrameSamples.
    // With room for two and a packet of three frames' bytes plus two, two frames come out.
    unsigned made = 0;
    while (size >= FrameBytes && made < *frameCount) {
        frames[made] = Frame{FrameType::Audio, static_cast<uint8_t*>(packet) + made * FrameBytes,
                             FrameBytes, *timestamp + uint64_t(FrameSamples) * made};
        size -= FrameBytes;
        ++made;
    }
    *frameCount = made;
    return Status::Success;
}

int g729_encode(Codec* codec, const Frame* input, unsigned outputBufferLength, Frame* output) {
    if (!input || !output)
        return Status::InvalidArgument;
    G729Private* p = privOf(codec);
    // Length is checked before VAD, so a malformed frame fails even during silence. An input of 2
    // * PcmFrameBytes makes 2 pieces and needs 2 * FrameBytes of output.
    if (input->size % PcmFrameBytes != 0)
        return Status::CodecPcmFrameLength;
    const std::size_t pieces = input->size / PcmFrameBytes;
    if (outputBufferLength < pieces * FrameBytes)
        return Status::CodecFrameTooShort;
    if (p->vadEnabled && vadSuppresses(*p->vad, *input, p->lastTx)) {
        // A suppressed frame leaves the encoder untouched and returns the empty frame
        // makeEmptyFrame builds.
        makeEmptyFrame(*input, output);
        return Status::Success;
    }
    const auto* pcm = static_cast<const int16_t*>(input->buf);
    auto* bits = static_cast<uint8_t*>(output->buf);
    // Each piece is encoded separately, and the bitstreams are laid end to end in output.
    for (std::size_t i = 0; i < pieces; ++i)
        g729a_enc_process(p->encoder, pcm + i * FrameSamples, bits + i * FrameBytes);
    output->type = FrameType::Audio;
    output->size = pieces * FrameBytes;
    output->timestamp = input->timestamp;
    return Status::Success;
}

int g729_decode(Codec* codec, const Frame* input, unsigned outputBufferLength, Frame* output) {
    if (!input || !output)
        return Status::InvalidArgument;
    if (outputBufferLength < PcmFrameBytes)
        return Status::CodecPcmTooShort;
    if (input->size < FrameBytes)
        return Status::CodecFrameTooShort;
    // Only the first FrameBytes of input are decoded, into one PCM frame; g729_parse hands out
    // single frames.
    g729a_dec_process(privOf(codec)->decoder, static_cast<const uint8_t*>(input->buf),
                      static_cast<int16_t*>(output->buf), 0);
    output->type = FrameType::Audio;
    output->size = PcmFrameBytes;
    output->timestamp = input->timestamp;
    return Status::Success;
}

// Entries follow CodecOps' order; the last is left null.
const CodecOps G729CodecOps = {g729_init,  g729_open,   g729_close,  g729_modify,
                               g729_parse, g729_encode, g729_decode, nullptr};

int g729_alloc_codec(CodecFactory* factory, const CodecInfo* info, Codec** codec) {
    G729FactoryRecord& r = record();
    // A null lock means the factory was never initialised, or has been deinitialised.
    if (factory != &r.base || !info || !codec || !r.lock)
        return Status::InvalidArgument;
    // The lock is held across the whole construction.
    std::lock_guard guard(*r.lock);
    auto* g = make<G729Instance>();
    if (!g)
        return Status::NoMemory;
    g->priv.pt = info->pt;
    g->priv.vad = make<SilenceDetector>(ClockRate, FrameSamples);
    if (!g->priv.vad) {
        // freeInstance undoes the partial instance; *codec is written only on success.
        freeInstance(g);
        return Status::NoMemory;
    }
    g->codec = Codec{factory, &G729CodecOps, g};
    *codec = &g->codec;
    return Status::Success;
}

int g729_dealloc_codec(CodecFactory* factory, Codec* codec) {
    if (factory != &record().base || !codec)
        return Status::InvalidArgument;
    // Frees the whole instance the Codec is embedded in, so codec must not be used afterwards.
    freeInstance(static_cast<G729Instance*>(codec->codecData));
    return Status::Success;
}

const CodecFactoryOps G729FactoryOps = {g729_test_alloc, g729_default_attr, g729_enum_codecs,
                                        g729_alloc_codec, g729_dealloc_codec};

G729FactoryRecord& record() {
    // A function-local static: built on the first call, with endpoint and lock null until
    // pjmedia_codec_g729_init.
    static G729FactoryRecord r{CodecFactory{&G729FactoryOps, nullptr}};
    return r;
}

} // namespace

CodecFactory* g729Factory() {
    return &record().base;
}

MediaEndpoint* g729Endpoint() {
    return record().endpoint;
}

G729Allocator setG729Allocator(const G729Allocator& replacement) {
    // Swaps the table without locking and returns the old one, so a caller can restore it.
    const G729Allocator previous = allocator;
    allocator = replacement;
    return previous;
}

int pjmedia_codec_g729_init(MediaEndpoint* endpoint) {
    G729FactoryRecord& r = record();
    // A second init returns success at once, whatever endpoint it is given.
    if (r.endpoint)
        return Status::Success;
    if (!endpoint)
        return Status::InvalidArgument;
    // The endpoint is stored before the lock is made, so a failed lock allocation clears it again.
    r.endpoint = endpoint;
    r.lock = make<std::mutex>();
    if (!r.lock) {
        r.endpoint = nullptr;
        return Status::NoMemory;
    }
    CodecManager* manager = endpoint->codecManager();
    if (!manager)
        return Status::InvalidOperation;
    return manager->registerFactory(&r.base);
}

int pjmedia_codec_g729_deinit() {
    G729FactoryRecord& r = record();
    if (!r.endpoint)
        return Status::Success;
    // Stays InvalidOperation when the endpoint has no codec manager; the endpoint and lock are
    // dropped either way.
    int status = Status::InvalidOperation;
    {
        // The inner scope releases the guard before the lock is destroyed below.
        std::lock_guard guard(*r.lock);
        if (CodecManager* manager = r.endpoint->codecManager())
            status = manager->unregisterFactory(&r.base);
        r.endpoint = nullptr;
    }
    destroy(r.lock);
    r.lock = nullptr;
    return status;
}

} // namespace stack
