// SPDX-License-Identifier: GPL-3.0-or-later
// The adaptive jitter buffer driven by a simulated playout clock.
#include "VuDOZAD/Stack/media/JitterBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace stack;

namespace {

JitterBuffer::Config config10ms() {
    JitterBuffer::Config c;
    c.frameTimeMs = 10;
    c.samplesPerFrame = 80;
    c.maxFrameBytes = 10;
    return c;
}

void put(JitterBuffer& jb, uint32_t frame) {
    const uint8_t data[10] = {uint8_t(frame), uint8_t(frame >> 8)};
    jb.put(frame * 80, data, sizeof data);
}

// Returns the frame number played, -1 for missing, -2 for empty.
int get(JitterBuffer& jb) {
    uint8_t out[10];
    std::size_t size = 0;
    switch (jb.get(out, &size)) {
    case JitterBuffer::Result::Frame:
        return out[0] | out[1] << 8;
    case JitterBuffer::Result::Missing:
        return -1;
    case JitterBuffer::Result::Empty:
        return -2;
    }
    return -3;
}

TEST(JitterBuffer, OrdersDropsDuplicatesAndLateAndReportsGaps) {
    JitterBuffer jb(config10ms());
    EXPECT_EQ(get(jb), -2); // nothing yet
    for (uint32_t f : {1u, 0u, 2u, 2u, 4u})
        put(jb, f);
    std::vector<int> played;
    for (int i = 0; i < 4; ++i)
        played.push_back(get(jb));
    // Below its target the buffer waits for frame 3 rather than give it up.
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, -1}));
    put(jb, 3);
    EXPECT_EQ(get(jb), 3);
    EXPECT_EQ(get(jb), 4);
    EXPECT_EQ(jb.stats().duplicate, 1u);
}

TEST(JitterBuffer, ReportsALostFrameAndDropsItWhenLate) {
    JitterBuffer jb(config10ms());
    std::vector<int> played;
    for (uint32_t f = 0; f < 40; ++f) {
        if (f != 20)
            put(jb, f);
        played.push_back(get(jb));
    }
    // The gap is first waited for (an underrun), then given up: frames stay in order.
    std::vector<int> frames;
    std::copy_if(played.begin(), played.end(), std::back_inserter(frames),
                 [](int f) { return f >= 0; });
    std::vector<int> expected;
    for (int f = 0; f <= int(frames.back()); ++f) {
        if (f != 20)
            expected.push_back(f);
    }
    EXPECT_EQ(frames, expected);
    EXPECT_LE(std::count(played.begin(), played.end(), -1), 2);
    put(jb, 20); // after its turn
    EXPECT_EQ(jb.stats().lost, 1u);
    EXPECT_EQ(jb.stats().late, 1u);
}

TEST(JitterBuffer, TimestampWrapAndJumpsRestart) {
    JitterBuffer jb(config10ms());
    const uint32_t start = 0xFFFFFFFFu - 80 * 2 + 1; // two frames before the wrap
    uint8_t data[10] = {};
    for (int i = 0; i < 4; ++i) {
        data[0] = uint8_t(i);
        jb.put(start + 80u * i, data, 10);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(get(jb), i);
    data[0] = 42;
    jb.put(start + 80u * 4 + 80u * 1000, data, 10); // 10 s later (silence suppressed)
    EXPECT_EQ(get(jb), 42);
    EXPECT_EQ(jb.stats().lost, 0u);
}

// Jittery arrival raises the delay at once; after calm it comes down again.
TEST(JitterBuffer, DelayRisesWithJitterAndFallsWhenCalm) {
    JitterBuffer jb(config10ms());
    std::mt19937 rng(3);
    std::multimap<int, uint32_t> arrivals; // tick -> frame
    const int jitteryUntil = 300;          // 3 s of up to 80 ms delay
    const int total = 1500;
    for (int f = 0; f < total; ++f) {
        const int delay = f < jitteryUntil ? int(rng() % 9) : 0;
        arrivals.emplace(f + delay, uint32_t(f));
    }
    unsigned peak = 0;
    unsigned missing = 0;
    for (int tick = 0; tick < total; ++tick) {
        auto [from, to] = arrivals.equal_range(tick);
        for (auto it = from; it != to; ++it)
            put(jb, it->second);
        if (get(jb) == -1 && tick > 50 && tick < jitteryUntil)
            ++missing;
        if (tick < jitteryUntil + 50)
            peak = std::max(peak, jb.stats().delayMs);
    }
    EXPECT_GE(peak, 60u);
    EXPECT_LE(jb.stats().delayMs, 20u);
    EXPECT_LE(jb.stats().targetMs, 20u);
    EXPECT_LT(missing, 30u); // the grown buffer absorbs most of the jitter
}

// Packets of two 10 ms frames, one per 20 ms audio tick that takes two frames; no jitter but
// for the packets listed, which come just after their tick. Once calm, each packet is played
// at the first tick after it arrives: nothing is left over after a tick's two frames.
TEST(JitterBuffer, TwoFramePacketsWithoutJitterWaitForNoExtraFrame) {
    struct Case {
        const char* name;
        std::vector<int> latePackets;
    };
    const Case cases[] = {
        {"steady", {}},
        {"one late packet", {100}},
        {"late packets in a row", {100, 101, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JitterBuffer jb(config10ms());
        const int ticks = 800; // the jitter history is forgotten after 5 s of calm
        unsigned leftAfterTick = 0;
        int played = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            const bool late =
                std::find(c.latePackets.begin(), c.latePackets.end(), tick) != c.latePackets.end();
            if (!late) {
                put(jb, uint32_t(2 * tick));
                put(jb, uint32_t(2 * tick + 1));
            }
            for (int half = 0; half < 2; ++half)
                played += get(jb) >= 0 ? 1 : 0;
            if (late) {
                put(jb, uint32_t(2 * tick));
                put(jb, uint32_t(2 * tick + 1));
            }
            leftAfterTick = jb.stats().delayMs;
        }
        EXPECT_EQ(leftAfterTick, 0u);
        EXPECT_GE(played, 2 * ticks - 2 * int(c.latePackets.size()) - 8);
    }
}

// The sender's packets of two 10 ms frames start before the receiving device ticks, so some
// wait before the first get; after that one packet comes per 20 ms tick, with no jitter. The
// delay the waiting frames add is shed a frame at a time, as any excess is, rather than kept
// for seconds as if it were jitter.
TEST(JitterBuffer, PacketsWaitingBeforePlayoutStartAreNoJitter) {
    struct Case {
        const char* name;
        int packetsBeforeStart;
        int settledBy; // tick
    };
    const Case cases[] = {
        {"one packet", 1, 0},
        {"two packets", 2, 15},
        {"five packets", 5, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JitterBuffer jb(config10ms());
        int sent = 0;
        for (; sent < c.packetsBeforeStart; ++sent) {
            put(jb, uint32_t(2 * sent));
            put(jb, uint32_t(2 * sent + 1));
        }
        const int ticks = 100; // two seconds
        std::vector<int> played;
        for (int tick = 0; tick < ticks; ++tick) {
            for (int half = 0; half < 2; ++half)
                played.push_back(get(jb));
            put(jb, uint32_t(2 * sent));
            put(jb, uint32_t(2 * sent + 1));
            ++sent;
            if (tick >= c.settledBy) {
                EXPECT_LE(jb.stats().delayMs, 20u) << "after tick " << tick;
            }
        }
        // Every get has a frame, in order from the first; only the shed ones are left out.
        EXPECT_EQ(std::count_if(played.begin(), played.end(), [](int f) { return f < 0; }), 0);
        EXPECT_TRUE(std::is_sorted(played.begin(), played.end()));
        EXPECT_EQ(played.front(), 0);
        EXPECT_EQ(uint64_t(played.back() + 1), played.size() + jb.stats().discarded);
        EXPECT_EQ(jb.stats().lost, 0u);
    }
}

// One packet of two 10 ms frames per 20 ms audio tick of two gets, steady but for one 50 ms
// stall of a thread: the receive thread (three packets come late, together) or the audio
// thread (three packets wait, then three ticks run back to back). One late or early burst is
// no jitter to steer to: the target stays where steady arrivals put it, and the delay the
// stall added is shed within 3 s of steady arrivals.
TEST(JitterBuffer, OneStallIsRiddenOutNotSteeredTo) {
    enum class Held { Receive, Audio };
    struct Case {
        const char* name;
        Held held;
    };
    const Case cases[] = {{"receive thread held", Held::Receive},
                          {"audio thread held", Held::Audio}};
    const int stallTick = 200;     // after four seconds of steady arrivals
    const int stallTicks = 3;      // 50 ms: three packets held
    const int recoveryTicks = 150; // three seconds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JitterBuffer jb(config10ms());
        auto putPacket = [&](int packet) {
            put(jb, uint32_t(2 * packet));
            put(jb, uint32_t(2 * packet + 1));
        };
        auto tick = [&] {
            get(jb);
            get(jb);
        };
        unsigned steadyTarget = 0;
        unsigned highestTarget = 0;
        unsigned delayAfterRecovery = 0; // the most left waiting after a tick
        for (int t = 0; t < stallTick + stallTicks + 2 * recoveryTicks; ++t) {
            const bool stalled = t >= stallTick && t < stallTick + stallTicks;
            const bool stallEnds = t == stallTick + stallTicks;
            if (t == stallTick)
                steadyTarget = jb.stats().targetMs;
            if (c.held == Held::Receive) {
                if (stallEnds) {
                    for (int p = stallTick; p <= t; ++p)
                        putPacket(p);
                } else if (!stalled) {
                    putPacket(t);
                }
                tick();
            } else {
                putPacket(t);
                if (stallEnds) {
                    for (int p = stallTick; p <= t; ++p)
                        tick();
                } else if (!stalled) {
                    tick();
                }
            }
            if (t >= stallTick)
                highestTarget = std::max(highestTarget, jb.stats().targetMs);
            if (t >= stallTick + stallTicks + recoveryTicks)
                delayAfterRecovery = std::max(delayAfterRecovery, jb.stats().delayMs);
        }
        EXPECT_EQ(delayAfterRecovery, 0u);
        EXPECT_LE(steadyTarget, 20u);
        EXPECT_LE(highestTarget, steadyTarget + 10);
        EXPECT_LE(jb.stats().targetMs, steadyTarget);
    }
}

TEST(JitterBuffer, BoundedAt500Ms) {
    JitterBuffer jb(config10ms());
    for (uint32_t f = 0; f < 200; ++f)
        put(jb, f);
    EXPECT_LE(jb.stats().delayMs, 500u);
    jb.reset();
    EXPECT_EQ(jb.stats().delayMs, 0u);
    EXPECT_EQ(get(jb), -2);
}

} // namespace
