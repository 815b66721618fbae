// SPDX-License-Identifier: GPL-3.0-or-later
// Two call media channels on loopback, each with its own bridge and capture device, talking
// through a relay that drops, reorders and delays; and what a muted call puts on the wire.
#include "VuDOZAD/Stack/media/CallMedia.h"
#include "CallSide.h"
#include "CaptureSoundDevice.h"
#include "Platform/Foundation/Shared.h"
#include "Signal.h"
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/RtpPacket.h"
#include "VuDOZAD/Stack/media/SdpNegotiator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

using namespace stack;
using namespace std::chrono_literals;
using mediatest::CallSide;

namespace {

// Forwards RTP between two sides; for the first `impairedPackets` of each direction it drops
// every 13th packet, swaps neighbours and holds packets back by up to 60 ms.
class Relay {
public:
    Relay(uint16_t toA, uint16_t toB, int impairedPackets)
        : toA_(toA), toB_(toB), impaired_(impairedPackets), thread_([this] { run(); }) {}
    ~Relay() {
        stop_ = true;
        thread_.join();
    }
    uint16_t portForA() const { return sideA_.port(); } // A sends here
    uint16_t portForB() const { return sideB_.port(); }

private:
    void run() {
        std::multimap<std::chrono::steady_clock::time_point, std::pair<bool, std::vector<uint8_t>>>
            held;
        int count[2] = {0, 0};
        std::vector<uint8_t> swapped[2];
        while (!stop_) {
            for (int side = 0; side < 2; ++side) {
                const auto& in = side == 0 ? sideA_ : sideB_;
                std::vector<uint8_t> pkt = in.receive(1);
                if (pkt.empty())
                    continue;
                const int n = ++count[side];
                const bool toB = side == 0;
                if (n <= impaired_) {
                    if (n % 13 == 0)
                        continue;
                    if (n % 7 == 0 && swapped[side].empty()) {
                        swapped[side] = pkt; // sent after the next one
                        continue;
                    }
                    const auto delay = std::chrono::milliseconds((n * 37) % 60);
                    held.emplace(std::chrono::steady_clock::now() + delay,
                                 std::make_pair(toB, pkt));
                    if (!swapped[side].empty())
                        held.emplace(std::chrono::steady_clock::now() + delay + 1ms,
                                     std::make_pair(toB, std::move(swapped[side])));
                    swapped[side].clear();
                } else {
                    held.emplace(std::chrono::steady_clock::now(), std::make_pair(toB, pkt));
                }
            }
            const auto now = std::chrono::steady_clock::now();
            while (!held.empty() && held.begin()->first <= now) {
                const auto& [toB, pkt] = held.begin()->second;
                (toB ? sideB_ : sideA_).sendTo(toB ? toB_ : toA_, pkt);
                held.erase(held.begin());
            }
        }
    }
    mediatest::UdpTestSocket sideA_; // talks with A
    mediatest::UdpTestSocket sideB_;
    uint16_t toA_, toB_;
    int impaired_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The impaired stretch (60 packets, 1.2 s) is over this long after the tone's onset at the
// latest; the tone comes through clean from there.
constexpr std::size_t kImpairedAfterOnset = 8000 * 13 / 10;
// How many 20 ms blocks of the clean tone after that the test waits for: 0.8 s of the 1.7 s.
constexpr int kCleanToneBlocks = 40;

// The first sample of the first 20 ms block that carries the 440 Hz tone, if any.
std::optional<std::size_t> toneOnset(const std::vector<int16_t>& played) {
    for (std::size_t at = 0; at + 160 <= played.size(); at += 160) {
        if (mediatest::carriesTone(played.data() + at, 160, 440))
            return at;
    }
    return std::nullopt;
}

// The description `sdp` with its audio pointed at the relay.
SdpSession via(SdpSession sdp, uint16_t port) {
    sdp.audio()->port = port;
    sdp.audio()->attributes.erase(
        std::remove_if(sdp.audio()->attributes.begin(), sdp.audio()->attributes.end(),
                       [](const SdpAttribute& a) { return a.field == "rtcp"; }),
        sdp.audio()->attributes.end());
    return sdp;
}

class CallMediaTest : public mediatest::CallFixture {
protected:
    // Offer from `a`, answer from `b`, with only `codec` enabled.
    void negotiate(CallSide& a, CallSide& b, const std::string& codec, SdpSession* activeA,
                   SdpSession* remoteA, SdpSession* activeB, SdpSession* remoteB) {
        CodecManager& m = *endpoint.codecManager();
        m.setCodecPriority("", 0);
        m.setCodecPriority(codec, 200);
        ASSERT_EQ(a.media->init(CallMedia::Role::Caller), Status::Success);
        ASSERT_EQ(b.media->init(CallMedia::Role::Callee), Status::Success);
        SdpSession offer, capabilities;
        ASSERT_EQ(a.media->createLocalSdp(nullptr, &offer), Status::Success);
        ASSERT_EQ(b.media->createLocalSdp(&offer, &capabilities), Status::Success);
        SdpNegotiator negA, negB;
        ASSERT_EQ(negA.sendLocalOffer(offer), Status::Success);
        ASSERT_EQ(negB.receiveRemoteOffer(capabilities, offer), Status::Success);
        ASSERT_EQ(negB.negotiate(), Status::Success);
        ASSERT_EQ(negA.receiveRemoteAnswer(*negB.activeLocal()), Status::Success);
        ASSERT_EQ(negA.negotiate(), Status::Success);
        *activeA = *negA.activeLocal();
        *remoteA = *negA.activeRemote();
        *activeB = *negB.activeLocal();
        *remoteB = *negB.activeRemote();
    }
};

TEST_F(CallMediaTest, EachCodecCarriesSpeechThroughAnImpairedPath) {
    struct Case {
        const char* codec;
        bool concealed;
    };
    for (const Case c : {Case{"G729", false}, {"PCMA", true}, {"PCMU", true}}) {
        const uint16_t base = mediatest::freePortRun(4);
        CallSide a(endpoint, base), b(endpoint, uint16_t(base + 2));
        SdpSession activeA, remoteA, activeB, remoteB;
        negotiate(a, b, c.codec, &activeA, &remoteA, &activeB, &remoteB);
        Relay relay(a.transport->rtpPort(), b.transport->rtpPort(), 60);
        ASSERT_EQ(a.media->update(activeA, via(remoteA, relay.portForA())), Status::Success);
        ASSERT_EQ(b.media->update(activeB, via(remoteB, relay.portForB())), Status::Success);
        EXPECT_EQ(a.media->status(), CallMediaStatus::Active);
        EXPECT_EQ(b.media->status(), CallMediaStatus::Active);
        created.clear();
        a.connect();
        b.connect();
        ASSERT_EQ(created.size(), 2u);
        created[0]->feed(mediatest::sine(440, 6000, 8000 * 3));
        // The played stream opens with silence of no fixed length: the device plays from its
        // start, and a loaded machine runs late frames of either side back to back. So the
        // stretch is judged from where the tone sets in, not from a fixed sample index; and by
        // 20 ms blocks, as after a stall the gaps where the device ran ahead and the frames the
        // receive buffer sheds from its backlog (one in ten) leave few whole 100 ms of it.
        const auto cleanBlocks = [](const std::vector<int16_t>& played, std::size_t onset) {
            const std::size_t from = onset + kImpairedAfterOnset;
            return from < played.size()
                       ? mediatest::toneBlocks(played.data() + from, played.size() - from, 440)
                       : 0;
        };
        unsigned peakDelay = 0;
        std::vector<int16_t> played;
        std::optional<std::size_t> onset;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
            peakDelay = std::max(peakDelay, b.media->stats().bufferDelayMs);
            played = created[1]->played();
            onset = toneOnset(played);
            if (onset && cleanBlocks(played, *onset) >= kCleanToneBlocks)
                break;
        }
        ASSERT_TRUE(onset) << c.codec << ": no tone came through";
        EXPECT_GE(cleanBlocks(played, *onset), kCleanToneBlocks) << c.codec;
        const StreamStats stats = b.media->stats();
        EXPECT_GT(stats.rxPackets, 50u) << c.codec;
        EXPECT_GT(stats.lost, 0) << c.codec;
        EXPECT_GE(peakDelay, 30u) << c.codec;
        EXPECT_EQ(stats.concealed > 0, c.concealed) << c.codec;
        EXPECT_GT(a.media->stats().txPackets, 50u);
        a.media->deinit();
        b.media->deinit();
        EXPECT_EQ(a.media->confSlot(), -1);
        EXPECT_EQ(a.media->status(), CallMediaStatus::None);
    }
}

// A muted call sends exact silence, and stays muted when its stream is made again.
TEST_F(CallMediaTest, MuteGivesSilenceCodesAndSurvivesUpdate) {
    struct Case {
        const char* codec;
        uint8_t silence;
    };
    for (const Case c : {Case{"PCMA", 0xD5}, {"PCMU", 0xFF}}) {
        const uint16_t base = mediatest::freePortRun(4);
        CallSide a(endpoint, base), b(endpoint, uint16_t(base + 2));
        SdpSession activeA, remoteA, activeB, remoteB;
        negotiate(a, b, c.codec, &activeA, &remoteA, &activeB, &remoteB);
        mediatest::UdpTestSocket sink;
        ASSERT_EQ(a.media->update(activeA, via(remoteA, sink.port())), Status::Success);
        created.clear();
        a.connect();
        created[0]->feed(mediatest::sine(440, 6000, 8000 * 4));
        ASSERT_EQ(a.bridge.adjustTxLevel(a.media->confSlot(), 0.0f), Status::Success);
        for (int round = 0; round < 2; ++round) {
            if (round == 1) { // a re-INVITE makes the stream again
                ASSERT_EQ(a.media->update(activeA, via(remoteA, sink.port())), Status::Success);
                a.connect();
                EXPECT_EQ(a.bridge.txLevel(a.media->confSlot()), 0.0f);
            }
            int checked = 0;
            for (int i = 0; i < 40 && checked < 5; ++i) {
                const std::vector<uint8_t> pkt = sink.receive(200);
                RtpHeader h;
                const uint8_t* payload = nullptr;
                std::size_t size = 0;
                ASSERT_EQ(parseRtp(pkt.data(), pkt.size(), &h, &payload, &size), Status::Success);
                ASSERT_EQ(size, 160u);
                if (i < 3)
                    continue; // frames mixed before the mute took effect
                for (std::size_t k = 0; k < size; ++k)
                    ASSERT_EQ(payload[k], c.silence) << c.codec << " round " << round;
                ++checked;
            }
            EXPECT_EQ(checked, 5);
        }
        a.media->deinit();
    }
}

} // namespace
