// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/MediaEndpoint.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/media/G729Codec.h"

#include <new>

namespace stack {
namespace {
constexpr const char* Sender = "MediaEndpoint";
}

MediaEndpoint::MediaEndpoint() = default;

MediaEndpoint::~MediaEndpoint() {
    destroy();
}

// Fails with InvalidOperation when already initialised. The codec manager is created first, so
// isInitialized() is true from then on and every later failure can call destroy() to undo whatever
// was built.
int MediaEndpoint::init(const MediaConfig& config) {
    if (isInitialized())
        return Status::InvalidOperation;
    config_ = config;
    // The nothrow form makes an allocation failure return NoMemory instead of throwing.
    codecManager_.reset(new (std::nothrow) CodecManager);
    if (!codecManager_)
        return Status::NoMemory;
    if (const int status = g711_.init(codecManager_.get()); status != Status::Success) {
        reportError(Sender, "Error initializing G711 codec", status);
        destroy();
        return status;
    }
    if (const int status = pjmedia_codec_g729_init(this); status != Status::Success) {
        reportError(Sender, "Error initializing G729 codec", status);
        destroy();
        return status;
    }
    // The bridge gets the stored copy of the configuration, not the caller's object.
    conference_.reset(new (std::nothrow) Conference(config_));
    if (!conference_) {
        destroy();
        return Status::NoMemory;
    }
    return Status::Success;
}

// Teardown runs in reverse order of init. The codec manager is reset last, which makes
// isInitialized() false, so a second call, such as the one from the destructor, does nothing.
void MediaEndpoint::destroy() {
    if (!isInitialized())
        return;
    conference_.reset();
    g711_.deinit();
    // The process's G.729 factory belongs to the endpoint that registered it.
    if (g729Endpoint() == this)
        pjmedia_codec_g729_deinit();
    codecManager_.reset();
}

} // namespace stack
