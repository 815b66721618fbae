// SPDX-License-Identifier: GPL-3.0-or-later
// The null and capture devices, the factory's choice, and PortAudio over ALSA's null device.
#include "CaptureSoundDevice.h"
#include "VuDOZAD/Stack/media/PortAudioSoundDevice.h"
#include "VuDOZAD/Stack/media/SoundDeviceFactory.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace stack;

namespace {

// The device is built with 480. Its played() returns 480 samples below, however many frames ran.
TEST(SoundDevice, CaptureDeviceFeedsCaptureAndKeepsPlayback) {
    mediatest::CaptureSoundDevice device(480);
    std::vector<int16_t> captured;
    std::atomic<int> frames{0};
    // The playback of frame k is filled with k * 1000 + 1, so frame 0 plays 1 and frame 1 plays
    // 1001. Capture is kept from the first three frames only.
    ASSERT_EQ(device.open(SoundDeviceParams{},
                          [&](const int16_t* capture, int16_t* playback, std::size_t n) {
                              if (frames < 3)
                                  captured.insert(captured.end(), capture, capture + n);
                              for (std::size_t i = 0; i < n; ++i)
                                  playback[i] = int16_t(frames * 1000 + 1);
                              ++frames;
                          }),
              Status::Success);
    // A device that is already open refuses a second open().
    EXPECT_EQ(device.open(SoundDeviceParams{}, [](const int16_t*, int16_t*, std::size_t) {}),
              Status::InvalidOperation);
    // Fed before start, these 200 samples of 7 come out first in capture, followed by zeros.
    device.feed(std::vector<int16_t>(200, 7));
    ASSERT_EQ(device.start(), Status::Success);
    ASSERT_TRUE(waitUntil([&] { return frames >= 5; }));
    device.stop();
    const int stopped = frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(frames, stopped); // nothing runs after stop()
    device.close();
    ASSERT_GE(captured.size(), 480u);
    EXPECT_EQ(captured[199], 7);
    EXPECT_EQ(captured[200], 0); // then silence
    const auto played = device.played();
    EXPECT_EQ(played.size(), 480u); // bounded
    EXPECT_EQ(played[0], 1);
    // Because 1001 sits at index 160, frame 1 started there, which fits frames of 160 samples.
    EXPECT_EQ(played[160], 1001);
}

TEST(SoundDevice, FactoryMakesTheNamedDevice) {
    SoundDeviceFactory factory;
    // The factory chooses the type by name and returns nullptr for a name it doesn't know.
    EXPECT_NE(dynamic_cast<NullSoundDevice*>(factory.create("null").get()), nullptr);
    EXPECT_NE(dynamic_cast<PortAudioSoundDevice*>(factory.create("portaudio").get()), nullptr);
    EXPECT_EQ(factory.create("speaker"), nullptr);
    EXPECT_NE(factory.create("auto"), nullptr); // whichever the host allows
    // shared() always returns the same factory instance.
    EXPECT_EQ(&SoundDeviceFactory::shared(), &SoundDeviceFactory::shared());
    const std::string configured = SoundDeviceFactory::configuredKind();
    EXPECT_TRUE(configured == "auto" || configured == "null" || configured == "portaudio")
        << configured;
}

// ALSA's null PCM has no clock, so only the calls are checked, not the timing.
TEST(SoundDevice, PortAudioOpensStartsAndStopsOnAlsaNull) {
    const QString home = QDir::homePath();
    // Writes the home ALSA config so the default PCM is the null device.
    QFile rc(home + "/.asoundrc");
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write("pcm.!default { type null }\n");
    rc.close();
    PortAudioSoundDevice device;
    std::atomic<int> callbacks{0};
    const int opened =
        device.open(SoundDeviceParams{}, [&](const int16_t*, int16_t* play, std::size_t n) {
            std::fill(play, play + n, int16_t(0));
            ++callbacks;
        });
    // Hosts where PortAudio can't open a device skip the test rather than fail it.
    if (opened != Status::Success)
        GTEST_SKIP() << "PortAudio finds no ALSA device on this host";
    ASSERT_EQ(device.start(), Status::Success);
    EXPECT_TRUE(waitUntil([&] { return callbacks > 0; }));
    device.stop();
    device.close();
    // The second close() runs on a device that is already closed.
    device.close();
}

// With lowLatency set, the device's reported low latency is used, or fixedMs when the device
// reports 0. With it cleared, fixedMs / 1000 seconds is used; 100 ms gives 0.100.
TEST(SoundDevice, PortAudioAsksForTheDevicesLowLatencyUnlessSetToTheFixedOne) {
    SoundDeviceParams low;
    SoundDeviceParams fixed;
    fixed.lowLatency = false;
    const struct {
        const SoundDeviceParams& params;
        double reportedLow;
        unsigned fixedMs;
        double expected;
    } cases[] = {
        {low, 0.0087, 100, 0.0087},
        {low, 0.0, 140, 0.140}, // the device reports nothing
        {fixed, 0.0087, 100, 0.100},
        {fixed, 0.0087, 140, 0.140},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PortAudioSoundDevice::suggestedLatency(c.params, c.reportedLow, c.fixedMs),
                         c.expected)
            << c.params.lowLatency << " " << c.reportedLow << " " << c.fixedMs;
    }
}

} // namespace
