// SPDX-License-Identifier: GPL-3.0-or-later
// The user agent's media side: made and torn down with the user agent, again and again.
#include "CaptureSoundDevice.h"
#include "Platform/Foundation/Shared.h"
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/CodecManager.h"
#include "VuDOZAD/Stack/Conference.h"
#include "VuDOZAD/Stack/ErrorReporter.h"
#include "VuDOZAD/Stack/G729Codec.h"
#include "VuDOZAD/Stack/MediaSubsystem.h"
#include "VuDOZAD/Stack/Status.h"
#include "VuDOZAD/Stack/UserAgent.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace stack;

namespace {

// Three rounds reuse the same port run, so a round fails if the previous teardown left a socket or
// registration behind.
TEST(UserAgentMedia, StartsAndStopsWithTheUserAgent) {
    mediatest::CaptureDeviceFactory devices;
    platform::ScopedShared<SoundDeviceFactory> useDevices(devices);
    const uint16_t base = mediatest::freePortRun(4);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(UserAgent::create(), Status::Success);
        UserAgent& ua = *UserAgent::instance();
        MediaConfig media;
        media.sndAutoCloseTime = 0;
        ASSERT_EQ(ua.init(UaConfig{}, media), Status::Success);
        // The user agent refuses a second init rather than starting again over the first.
        EXPECT_EQ(ua.init(UaConfig{}, media), Status::InvalidOperation);
        // Three codecs are registered after init, and G.729 among them takes a new priority by its
        // full name.
        EXPECT_EQ(ua.codecManager().codecs().size(), 3u);
        EXPECT_EQ(ua.codecManager().setCodecPriority("G729/8000/1", 133), Status::Success);
        EXPECT_EQ(ua.media()->callMedia(0), nullptr);

        RtpTransportConfig rtp;
        rtp.port = base;
        rtp.boundAddress = "127.0.0.1";
        ASSERT_EQ(ua.createMediaTransports(rtp), Status::Success);
        // Only one set of call media exists: a second creation is refused with TooMany, and slot 1
        // stays empty.
        EXPECT_EQ(ua.createMediaTransports(rtp), Status::TooMany);
        ASSERT_NE(ua.media()->callMedia(0), nullptr);
        EXPECT_EQ(ua.media()->callMedia(1), nullptr);
        EXPECT_EQ(ua.conference().connectionCount(), 0u);
        EXPECT_EQ(ua.conference().adjustTxLevel(0, 1.0f), Status::Success);
        ASSERT_EQ(UserAgent::destroy(), Status::Success);
        // Everything was released: the same ports bind again, and G.729 is unregistered.
        EXPECT_TRUE(mediatest::UdpTestSocket(base).isBound());
        EXPECT_EQ(g729Endpoint(), nullptr);
    }
}

// A G.729 allocator that never yields memory makes init fail. The error sink records the title
// reported for that failure.
TEST(UserAgentMedia, AFailedCodecStopsTheStartWithItsTitle) {
    std::vector<std::string> titles;
    const ErrorSink previous = setErrorSink(
        [&](const QString&, const QString& title, int) { titles.push_back(title.toStdString()); });
    // Every allocation returns null and every free does nothing.
    const G729Allocator previousAllocator = setG729Allocator(
        {[](std::size_t, void*) -> void* { return nullptr; }, [](void*, void*) {}, nullptr});
    ASSERT_EQ(UserAgent::create(), Status::Success);
    EXPECT_EQ(UserAgent::instance()->init(UaConfig{}, MediaConfig{}), Status::NoMemory);
    // A failed init destroys the user agent instead of leaving it half made.
    EXPECT_EQ(UserAgent::instance(), nullptr); // the whole user agent is gone
    // Both hooks are restored so later tests in the process get the previous allocator and sink.
    setG729Allocator(previousAllocator);
    setErrorSink(previous);
    EXPECT_EQ(titles, std::vector<std::string>{"Error initializing G729 codec"});
    EXPECT_EQ(g729Endpoint(), nullptr);
}

} // namespace
