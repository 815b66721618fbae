// SPDX-License-Identifier: GPL-3.0-or-later
// The media subsystem's start and stop.
#include "VuDOZAD/Stack/media/MediaEndpoint.h"

#include <gtest/gtest.h>

using namespace stack;

namespace {

// The endpoint goes through init and destroy three times; a second init while it is initialized
// returns InvalidOperation, and the last destroy runs on an endpoint that is already destroyed.
TEST(MediaEndpoint, StartsAndStopsRepeatedly) {
    MediaEndpoint endpoint;
    EXPECT_EQ(endpoint.codecManager(), nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success);
        EXPECT_EQ(endpoint.codecManager()->codecs().size(), 3u);
        EXPECT_EQ(endpoint.init(MediaConfig{}), Status::InvalidOperation);
        endpoint.destroy();
        EXPECT_FALSE(endpoint.isInitialized());
    }
    endpoint.destroy();
}

TEST(MediaEndpoint, SamplesPerFrameFollowTheClock) {
    MediaConfig config;
    EXPECT_EQ(config.samplesPerFrame(), 160u);
    config.clockRate = 16000;
    // 320 samples at 16000 Hz is 16000/50, a 20 ms frame; the default's 160 is that same span at
    // 8000 Hz.
    EXPECT_EQ(config.samplesPerFrame(), 320u);
}

} // namespace
