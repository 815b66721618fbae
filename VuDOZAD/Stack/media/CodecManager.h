// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of codec factories and their codecs, ranked by priority (0..255, higher first,
// 0 disables). Thread-safe: the stack thread ranks and allocates, streams allocate.
#pragma once

#include "VuDOZAD/Stack/media/Codec.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace stack {

class CodecManager {
public:
    static constexpr unsigned DefaultPriority = 128;
    static constexpr unsigned MaxPriority = 255;

    struct Entry {
        std::string id;
        CodecInfo info;
        unsigned priority = DefaultPriority;
        CodecFactory* factory = nullptr;
    };

    // Adds the factory's codecs at the default priority; a factory registered twice is refused.
    int registerFactory(CodecFactory* factory);
    // Removes the factory and its codecs; NotFound when it is not registered.
    int unregisterFactory(CodecFactory* factory);

    // Every codec, highest priority first; ties keep registration order.
    std::vector<Entry> codecs() const;
    // Sets the priority of every codec whose id starts with `idPrefix` (case-insensitive).
    int setCodecPriority(std::string_view idPrefix, unsigned priority);
    // The codecs whose id starts with `idPrefix`, ranked; empty when none.
    std::vector<Entry> findCodecs(std::string_view idPrefix) const;
    // The highest-ranked enabled codec with this static payload type, or (for a dynamic one)
    // this encoding name and clock; `info` is the codec's own description.
    int findByPayload(unsigned pt, std::string_view encodingName, unsigned clockRate,
                      CodecInfo* info) const;

    int defaultParam(const CodecInfo& info, CodecParam* param) const;
    int allocCodec(const CodecInfo& info, Codec** codec) const;
    int deallocCodec(Codec* codec) const;

private:
    const Entry* entryFor(const CodecInfo& info) const;
    std::vector<Entry> rankedLocked() const;

    mutable std::mutex mutex_;
    std::vector<CodecFactory*> factories_;
    std::vector<Entry> entries_; // registration order
};

} // namespace stack
