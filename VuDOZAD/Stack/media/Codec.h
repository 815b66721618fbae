// SPDX-License-Identifier: GPL-3.0-or-later
// The codec plug-in interface: descriptions, parameters, frames and the two operation tables
// (factory and codec) that every codec fills. A codec instance belongs to one stream; its encode
// runs on the audio thread and its decode on the same thread, never concurrently.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stack {

enum class MediaType { None, Audio };

struct CodecInfo {
    MediaType type = MediaType::Audio;
    unsigned pt = 0;
    std::string encodingName; // "G729", "PCMA"
    unsigned clockRate = 0;
    unsigned channelCount = 0;
};

struct FormatParam {
    std::string name;
    std::string value;
};

struct CodecParam {
    struct Info {
        unsigned clockRate = 0;
        unsigned channelCount = 0;
        uint32_t avgBps = 0;
        uint32_t maxBps = 0;
        unsigned frameTimeMs = 0; // one codec frame
        unsigned pcmBitsPerSample = 0;
        unsigned pt = 0;
    } info;
    struct Setting {
        unsigned framesPerPacket = 0;
        bool vad = false;
        bool cng = false;
        bool penh = false;
        bool plc = false;
        std::vector<FormatParam> decFmtp; // what we ask of the peer (SDP a=fmtp)
        std::vector<FormatParam> encFmtp;
    } setting;
};

enum class FrameType { None, Audio };

struct Frame {
    FrameType type = FrameType::None;
    void* buf = nullptr;
    std::size_t size = 0; // bytes
    uint64_t timestamp = 0;
};

struct Codec;
struct CodecFactory;

// Codec operations; recover may be null (the codec has no loss concealment).
struct CodecOps {
    int (*init)(Codec* codec);
    int (*open)(Codec* codec, const CodecParam* param);
    int (*close)(Codec* codec);
    int (*modify)(Codec* codec, const CodecParam* param);
    // Splits a packet into frames: at most *frameCount, which becomes the number made.
    int (*parse)(Codec* codec, void* packet, std::size_t size, const uint64_t* timestamp,
                 unsigned* frameCount, Frame* frames);
    int (*encode)(Codec* codec, const Frame* input, unsigned outputBufferLength, Frame* output);
    int (*decode)(Codec* codec, const Frame* input, unsigned outputBufferLength, Frame* output);
    int (*recover)(Codec* codec, unsigned outputBufferLength, Frame* output);
};

struct Codec {
    CodecFactory* factory = nullptr;
    const CodecOps* op = nullptr;
    void* codecData = nullptr;
};

struct CodecFactoryOps {
    int (*testAlloc)(CodecFactory* factory, const CodecInfo* info);
    int (*defaultAttr)(CodecFactory* factory, const CodecInfo* info, CodecParam* param);
    int (*enumCodecs)(CodecFactory* factory, unsigned* count, CodecInfo* codecs);
    int (*allocCodec)(CodecFactory* factory, const CodecInfo* info, Codec** codec);
    int (*deallocCodec)(CodecFactory* factory, Codec* codec);
};

struct CodecFactory {
    const CodecFactoryOps* op = nullptr;
    void* factoryData = nullptr;
};

// "G729/8000/1": the name the codec manager and the priorities use.
std::string codecId(const CodecInfo& info);

} // namespace stack
