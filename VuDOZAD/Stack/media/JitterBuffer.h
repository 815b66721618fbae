// SPDX-License-Identifier: GPL-3.0-or-later
// Adaptive jitter buffer of codec frames: orders by timestamp, drops duplicates and late
// frames, reports missing ones, and keeps its delay just above the jitter it measures (growing
// at once, shrinking one frame at a time after calm), at most 500 ms. The jitter is what the
// arrivals between two gets show, leaving out the one most extreme of them in the last
// seconds: a single late burst (a thread held up once) is ridden out and shed, not steered to.
// put() runs on the RTP receive thread and get() on the audio thread; a short internal lock
// guards the state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace stack {

class JitterBuffer {
public:
    struct Config {
        unsigned frameTimeMs = 10; // one codec frame
        unsigned samplesPerFrame = 80;
        std::size_t maxFrameBytes = 160;
        int initMs = -1;   // delay before playing starts; -1: the minimum prefetch
        int minPreMs = -1; // -1: one frame
        int maxPreMs = -1; // -1: 4/5 of the maximum
        int maxMs = -1;    // -1: 500 ms (also the cap)
    };
    enum class Result { Frame, Missing, Empty };
    struct Stats {
        unsigned delayMs = 0;  // frames waiting, in ms
        unsigned targetMs = 0; // the delay the buffer steers to
        uint64_t lost = 0;     // frames reported missing
        uint64_t late = 0;     // frames dropped for arriving after their turn
        uint64_t duplicate = 0;
        uint64_t discarded = 0; // frames dropped to shrink the delay or on overflow
    };

    explicit JitterBuffer(const Config& config);

    // Forgets every frame and the measured jitter (new source, or a jump in the sequence).
    void reset();
    // One frame with its RTP timestamp. Frames larger than maxFrameBytes are cut. The first
    // frame of a talkspurt (RTP marker) restarts the jitter measurement.
    void put(uint32_t timestamp, const uint8_t* data, std::size_t size,
             bool talkspurtStart = false);
    // The next frame for playback: Frame (bytes copied, *size set), Missing (a gap: conceal),
    // or Empty (nothing to play yet or any more).
    Result get(uint8_t* out, std::size_t* size);

    Stats stats() const;

private:
    struct Slot {
        bool present = false;
        int64_t index = 0;
        std::size_t size = 0;
        std::vector<uint8_t> data;
    };
    static constexpr int WindowCount = 5; // seconds of jitter history

    // Lateness (playout clock - frame index) of arrivals: the two highest and the two lowest
    // among the groups of frames that came between two gets.
    struct LatenessExtremes {
        std::array<int64_t, 2> highest{}; // highest first
        std::array<int64_t, 2> lowest{};  // lowest first
        int kept = 0;                     // entries in each, at most 2
        void add(int64_t low, int64_t high);
        void add(const LatenessExtremes& other);
        // Frames from the lowest to the highest lateness, each the second most extreme when
        // there are two: one group alone cannot widen it.
        int64_t spread() const;
    };

    Slot& slotFor(int64_t index) {
        const auto n = int64_t(slots_.size());
        return slots_[std::size_t((index % n + n) % n)];
    }
    void resetLocked();
    void forgetJitter();
    void noteArrival(int64_t index);
    void closeArrivalGroup();
    void endWindowIfDue();
    unsigned neededFrames() const;
    int bufferedFrames() const;
    int burstFrames() const;

    Config config_;
    unsigned capacity_;
    unsigned minPre_, maxPre_, initPre_;
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    bool haveBase_ = false;
    uint32_t lastTimestamp_ = 0;
    int64_t lastExtended_ = 0; // extended timestamp of the last put
    int64_t highest_ = -1;     // highest frame index received
    int64_t next_ = 0;         // next frame index to play
    bool playing_ = false;
    int64_t clock_ = 0; // get() calls since reset: the playout clock in frames
    // Lateness extremes per one-second window, and the most frames that came together (one
    // packet's, or a burst's) in it.
    std::array<LatenessExtremes, WindowCount> windowLateness_{};
    std::array<int, WindowCount> windowBurst_{};
    int windowFill_ = 0;
    LatenessExtremes currentLateness_;
    int currentBurst_ = 0;
    bool groupOpen_ = false; // frames have come since the last get
    int64_t groupMin_ = 0, groupMax_ = 0;
    int64_t burstClock_ = -1, burstLast_ = 0; // the run of frames arriving between two gets
    int burstLength_ = 0;
    int64_t windowStart_ = 0;
    unsigned target_;
    int64_t lastShrink_ = 0;
    int underruns_ = 0;
    Stats stats_;
};

} // namespace stack
