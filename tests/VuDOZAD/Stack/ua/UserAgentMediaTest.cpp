// SPDX-License-Identifier: GPL-3.0-or-later
// The user agent's media side: made and torn down with the user agent, again and again.
#include "CaptureSoundDevice.h"
#include "ErrorTitles.h"
#include "Platform/Foundation/Shared.h"
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/G729Codec.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/ua/MediaSubsystem.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace stack;

namespace {

// Three rounds show that destroy() releases everything init() and createMediaTransports() took, so
// the next create() and init() succeed.
TEST(UserAgentMedia, StartsAndStopsWithTheUserAgent) {
    mediatest::CaptureDeviceFactory devices;
    platform::ScopedShared<SoundDeviceFactory> useDevices(devices);
    // A run of 4 ports is reserved once; RTP binds at its base in every round.
    const uint16_t base = mediatest::freePortRun(4);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(UserAgent::create(), Status::Success);
        UserAgent& ua = *UserAgent::instance();
        MediaConfig media;
        // Both tests use 0 here, and the idle test shows the device then closes at an idle check
        // once no call holds it.
        media.sndAutoCloseTime = 0;
        ASSERT_EQ(ua.init(UaConfig{}, media), Status::Success);
        // A second init() on a live instance is refused with InvalidOperation.
        EXPECT_EQ(ua.init(UaConfig{}, media), Status::InvalidOperation);
        EXPECT_EQ(ua.codecManager().codecs().size(), 3u);
        EXPECT_EQ(ua.codecManager().setCodecPriority("G729/8000/1", 133), Status::Success);
        EXPECT_EQ(ua.media()->callMedia(0), nullptr);

        RtpTransportConfig rtp;
        rtp.port = base;
        rtp.boundAddress = "127.0.0.1";
        ASSERT_EQ(ua.createMediaTransports(rtp), Status::Success);
        // A second createMediaTransports() gives TooMany, and only call slot 0 gets media.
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

// The stack's worker runs the idle check: with no connection and no call the device closes.
TEST(UserAgentMedia, IdleSoundDeviceClosesOnTheStackTimers) {
    mediatest::CaptureDeviceFactory devices;
    platform::ScopedShared<SoundDeviceFactory> useDevices(devices);
    ASSERT_EQ(UserAgent::create(), Status::Success);
    UserAgent& ua = *UserAgent::instance();
    MediaConfig media;
    media.sndAutoCloseTime = 0;
    UaConfig config;
    // One worker thread drives the stack timers that run the idle check.
    config.threadCnt = 1;
    ASSERT_EQ(ua.init(config, media), Status::Success);
    // The stack's worker can add or remove timers, so the count is read under StackLock.
    const auto timerCount = [&] {
        StackLock lock;
        return ua.endpoint().timers().size();
    };
    EXPECT_EQ(timerCount(), 0) << "no idle check while the device is closed";
    std::atomic<bool> inCall{true};
    ua.conference().setBusyPredicate([&] { return inCall.load(); });
    ASSERT_EQ(ua.conference().openSound(), Status::Success);
    EXPECT_EQ(timerCount(), 1) << "opening starts the idle check";
    // Two idle periods pass while the busy predicate reports a call, and the device must stay open
    // through both.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * MediaSubsystem::IdleCheckMs));
    EXPECT_TRUE(ua.conference().isSoundOpen()); // a call keeps it
    inCall = false;
    waitUntil([&] { return !ua.conference().isSoundOpen(); });
    EXPECT_FALSE(ua.conference().isSoundOpen());
    EXPECT_EQ(timerCount(), 0) << "the check ends with the device";
    ASSERT_EQ(UserAgent::destroy(), Status::Success);
}

TEST(UserAgentMedia, AFailedCodecStopsTheStartWithItsTitle) {
    ErrorRecorder errors;
    // An allocator that always returns null makes G.729 setup fail; the previous one is saved and
    // restored afterwards.
    const G729Allocator previousAllocator = setG729Allocator(
        {[](std::size_t, void*) -> void* { return nullptr; }, [](void*, void*) {}, nullptr});
    ASSERT_EQ(UserAgent::create(), Status::Success);
    // A codec failure during init() destroys the whole user agent, so instance() returns null and
    // only the G.729 error title is recorded.
    EXPECT_EQ(UserAgent::instance()->init(UaConfig{}, MediaConfig{}), Status::NoMemory);
    EXPECT_EQ(UserAgent::instance(), nullptr); // the whole user agent is gone
    setG729Allocator(previousAllocator);
    EXPECT_EQ(mediatest::errorTitles(errors),
              std::vector<std::string>{"Error initializing G729 codec"});
    EXPECT_EQ(g729Endpoint(), nullptr);
}

} // namespace
