// SPDX-License-Identifier: GPL-3.0-or-later
// The G.729 Annex A codec factory (pt 18, "G729/8000/1") over VuDOZAD/g729a. One factory record
// per process, registered with one media endpoint's codec manager; its lock serialises codec
// allocation and removal. Instances follow the codec interface's thread rules.
#pragma once

#include "VuDOZAD/Stack/media/Codec.h"

#include <cstddef>

namespace stack {

class MediaEndpoint;

// Registers the factory with the endpoint's codec manager; success at once when registered.
int pjmedia_codec_g729_init(MediaEndpoint* endpoint);
// Unregisters it and drops the lock; success at once when not registered.
int pjmedia_codec_g729_deinit();

// The process's factory record (its operation table), for the codec manager and tests.
CodecFactory* g729Factory();
// The endpoint the factory is registered with, null when none.
MediaEndpoint* g729Endpoint();

// Where the factory's memory comes from (its lock, instances, silence detectors, state blocks).
// Memory must come back zeroed. Tests install a failing one to reach the no-memory paths.
struct G729Allocator {
    void* (*alloc)(std::size_t size, void* context);
    void (*release)(void* block, void* context);
    void* context;
};
// Installs `allocator` and returns the previous one; the default is calloc/free.
G729Allocator setG729Allocator(const G729Allocator& allocator);

} // namespace stack
