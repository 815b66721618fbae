// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge driven tick by tick: mixing, levels, slots, resampling and the sound device.
#include "VuDOZAD/Stack/media/Conference.h"
#include "CaptureSoundDevice.h"
#include "ErrorTitles.h"
#include "Platform/Foundation/Shared.h"
#include "Signal.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace stack;

namespace {

// A port that sends a fixed frame (or a sine) and records what it is given.
class TestPort : public MediaPort {
public:
    explicit TestPort(int16_t value = 0, unsigned rate = 8000) : rate_(rate), value_(value) {}
    unsigned clockRate() const override { return rate_; }
    unsigned samplesPerFrame() const override { return rate_ / 50; }
    bool getFrame(int16_t* samples) override {
        for (unsigned i = 0; i < samplesPerFrame(); ++i, ++n_)
            samples[i] =
                sineHz_ ? int16_t(8000 * std::sin(2 * M_PI * sineHz_ * n_ / rate_)) : value_;
        return true;
    }
    void putFrame(const int16_t* samples) override {
        received.assign(samples, samples + samplesPerFrame());
    }
    void playSine(double hz) { sineHz_ = hz; }
    std::vector<int16_t> received;

private:
    unsigned rate_;
    int16_t value_;
    double sineHz_ = 0;
    long n_ = 0;
};

class ConferenceTest : public ::testing::Test {
protected:
    ConferenceTest() : bridge(config()) { devices.clockless = true; }
    static MediaConfig config() {
        MediaConfig c;
        c.maxMediaPorts = 4;
        c.ecTailLen = 0;
        c.sndAutoCloseTime = 0;
        return c;
    }
    std::vector<int16_t> tick(int16_t captureValue = 0) {
        std::vector<int16_t> capture(160, captureValue);
        std::vector<int16_t> playback(160, 1234);
        bridge.processFrame(capture.data(), playback.data());
        return playback;
    }
    int add(TestPort& port) {
        int slot = -1;
        EXPECT_EQ(bridge.addPort(&port, &slot), Status::Success);
        return slot;
    }
    mediatest::CaptureDeviceFactory devices;
    platform::ScopedShared<SoundDeviceFactory> useDevices{devices};
    Conference bridge;
};

TEST_F(ConferenceTest, MixesInThirtyTwoBitsAndScalesInsteadOfWrapping) {
    TestPort a(20000), b(20000), sink;
    const int sa = add(a), sb = add(b), sc = add(sink);
    ASSERT_EQ(bridge.connect(sa, 0), Status::Success);
    EXPECT_EQ(tick()[0], 20000);
    ASSERT_EQ(bridge.connect(sb, 0), Status::Success);
    EXPECT_EQ(tick()[0], 32767); // 40000 scaled to the peak, not wrapped
    ASSERT_EQ(bridge.connect(0, sc), Status::Success);
    tick(-777);
    EXPECT_EQ(sink.received[0], -777);
    EXPECT_EQ(bridge.connectionCount(), 3u);
    ASSERT_EQ(bridge.disconnect(sb, 0), Status::Success);
    EXPECT_EQ(bridge.disconnect(sb, 0), Status::NotFound);
    EXPECT_EQ(tick()[0], 20000);
}

TEST_F(ConferenceTest, RxAndTxLevels) {
    TestPort source(10000), sink;
    const int src = add(source), dst = add(sink);
    ASSERT_EQ(bridge.connect(src, dst), Status::Success);
    ASSERT_EQ(bridge.connect(src, 0), Status::Success);
    struct Case {
        float rx, tx;
        int16_t atSink, atDevice;
    };
    for (const Case c : {Case{1.0f, 1.0f, 10000, 10000},
                         {0.0f, 1.0f, 0, 0},
                         {1.0f, 0.0f, 10000, 10000}, // tx of the source does not matter
                         {0.5f, 1.0f, 5000, 5000},
                         {2.0f, 1.0f, 20000, 20000}}) {
        ASSERT_EQ(bridge.adjustRxLevel(src, c.rx), Status::Success);
        ASSERT_EQ(bridge.adjustTxLevel(src, c.tx), Status::Success);
        EXPECT_EQ(tick()[0], c.atDevice) << c.rx << "/" << c.tx;
        EXPECT_EQ(sink.received[0], c.atSink);
    }
    ASSERT_EQ(bridge.adjustRxLevel(src, 1.0f), Status::Success);
    ASSERT_EQ(bridge.adjustTxLevel(dst, 0.0f), Status::Success); // mute what dst gets
    tick();
    EXPECT_EQ(sink.received, std::vector<int16_t>(160, 0));
    EXPECT_EQ(bridge.txLevel(dst), 0.0f);
    EXPECT_EQ(bridge.rxLevel(src), 1.0f);

    for (const float bad : {-0.1f, 2.01f, NAN})
        EXPECT_EQ(bridge.adjustRxLevel(src, bad), Status::InvalidArgument) << bad;
    EXPECT_EQ(bridge.adjustTxLevel(9, 1.0f), Status::InvalidArgument);
    EXPECT_EQ(bridge.rxLevel(9), -1.0f);
    EXPECT_EQ(bridge.connect(src, 9), Status::InvalidArgument);
}

TEST_F(ConferenceTest, SlotsAreLimitedAndReused) {
    TestPort p1, p2, p3, p4;
    EXPECT_EQ(add(p1), 1);
    EXPECT_EQ(add(p2), 2);
    const int third = add(p3);
    EXPECT_EQ(third, 3);
    int slot = -1;
    EXPECT_EQ(bridge.addPort(&p4, &slot), Status::TooMany);
    ASSERT_EQ(bridge.connect(third, 1), Status::Success);
    ASSERT_EQ(bridge.removePort(2), Status::Success);
    EXPECT_EQ(bridge.removePort(2), Status::InvalidArgument);
    EXPECT_EQ(bridge.removePort(0), Status::InvalidArgument);
    EXPECT_EQ(add(p4), 2);
    ASSERT_EQ(bridge.removePort(third), Status::Success);
    EXPECT_EQ(bridge.connectionCount(), 0u);
}

TEST_F(ConferenceTest, PortsAtAnotherRateAreResampled) {
    TestPort wide(0, 16000);
    wide.playSine(1000);
    const int slot = add(wide);
    ASSERT_EQ(bridge.connect(slot, 0), Status::Success);
    std::vector<int16_t> out;
    for (int i = 0; i < 20; ++i)
        out = tick();
    EXPECT_EQ(wide.received.size(), 320u);
    EXPECT_GT(mediatest::goertzelShare(out.data(), 160, 1000), 0.9);
    EXPECT_GT(mediatest::rms(out.data(), 160), 4000);
}

TEST_F(ConferenceTest, ConnectOpensTheDeviceAndIdleClosesIt) {
    devices.clockless = false;
    TestPort port;
    const int slot = add(port);
    EXPECT_FALSE(bridge.isSoundOpen());
    ASSERT_EQ(bridge.connect(slot, 0), Status::Success);
    EXPECT_TRUE(bridge.isSoundOpen());
    // The device's clock drives the bridge.
    waitUntil([&] { return devices.last()->playedCount() >= 320; });
    EXPECT_GE(devices.last()->playedCount(), 320u);

    bool inCall = true;
    bridge.setBusyPredicate([&] { return inCall; });
    ASSERT_EQ(bridge.disconnect(slot, 0), Status::Success);
    EXPECT_TRUE(bridge.isSoundOpen()); // a call still needs it
    inCall = false;
    bridge.checkIdle();
    EXPECT_FALSE(bridge.isSoundOpen()); // sndAutoCloseTime 0: at the next idle check

    ErrorRecorder errors;
    devices.fail = true;
    EXPECT_NE(bridge.connect(slot, 0), Status::Success);
    EXPECT_EQ(mediatest::errorTitles(errors),
              std::vector<std::string>{"Error opening sound device"});
    EXPECT_FALSE(bridge.isSoundOpen());
    EXPECT_EQ(bridge.connectionCount(), 0u);
}

TEST(ConferenceIdle, ClosesAfterTheConfiguredTimeOrNever) {
    mediatest::CaptureDeviceFactory devices;
    platform::ScopedShared<SoundDeviceFactory> useDevices(devices);
    for (const int autoClose : {1, -1}) {
        MediaConfig c;
        c.ecTailLen = 0;
        c.sndAutoCloseTime = autoClose;
        Conference bridge(c);
        ASSERT_EQ(bridge.openSound(), Status::Success);
        const auto now = std::chrono::steady_clock::now();
        bridge.checkIdle(now);
        EXPECT_TRUE(bridge.isSoundOpen());
        bridge.checkIdle(now + std::chrono::milliseconds(999));
        EXPECT_TRUE(bridge.isSoundOpen());
        bridge.checkIdle(now + std::chrono::seconds(1));
        EXPECT_EQ(bridge.isSoundOpen(), autoClose < 0) << autoClose;
    }
}

} // namespace
