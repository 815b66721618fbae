// SPDX-License-Identifier: GPL-3.0-or-later
// The media subsystem: codec manager with G.711 and G.729, and the conference bridge. Made and
// destroyed on the stack thread (stack lock held); init and destroy repeat within a process.
#pragma once

#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/G711Codec.h"
#include "VuDOZAD/Stack/media/MediaConfig.h"

#include <memory>

namespace stack {

class MediaEndpoint {
public:
    MediaEndpoint();
    ~MediaEndpoint();
    MediaEndpoint(const MediaEndpoint&) = delete;
    MediaEndpoint& operator=(const MediaEndpoint&) = delete;

    // Codec manager, G.711, G.729, then the bridge. A failure is reported, what was built is
    // undone and the status returned.
    int init(const MediaConfig& config);
    // The bridge (closing the sound device), G.711, G.729 removal, then the codec manager.
    // Nothing without init.
    void destroy();

    bool isInitialized() const { return codecManager_ != nullptr; }
    const MediaConfig& config() const { return config_; }
    CodecManager* codecManager() { return codecManager_.get(); }
    Conference* conference() { return conference_.get(); }

private:
    MediaConfig config_;
    std::unique_ptr<CodecManager> codecManager_;
    G711Factory g711_;
    std::unique_ptr<Conference> conference_;
};

} // namespace stack
