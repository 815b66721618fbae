// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/JitterBuffer.h"

#include <algorithm>
#include <cstring>

namespace stack {
namespace {

constexpr unsigned DefaultMaxMs = 500;
// At most one frame is dropped to shrink the delay per this many played frames.
constexpr int64_t ShrinkInterval = 10;

unsigned framesFor(int ms, unsigned frameTimeMs, unsigned fallback) {
    return ms < 0 ? fallback : std::max(1u, unsigned(ms) / frameTimeMs);
}

} // namespace

JitterBuffer::JitterBuffer(const Config& config) : config_(config) {
    if (config_.frameTimeMs == 0)
        config_.frameTimeMs = 10;
    const unsigned maxMs =
        config_.maxMs < 0 ? DefaultMaxMs : std::min<unsigned>(config_.maxMs, DefaultMaxMs);
    capacity_ = std::max(2u, maxMs / config_.frameTimeMs);
    maxPre_ = std::min(framesFor(config_.maxPreMs, config_.frameTimeMs, capacity_ * 4 / 5),
                       capacity_ - 1);
    minPre_ = std::min(framesFor(config_.minPreMs, config_.frameTimeMs, 1), maxPre_);
    initPre_ =
        std::clamp(framesFor(config_.initMs, config_.frameTimeMs, minPre_), minPre_, maxPre_);
    slots_.resize(capacity_);
    for (Slot& slot : slots_)
        slot.data.resize(config_.maxFrameBytes);
    resetLocked();
}

void JitterBuffer::reset() {
    std::lock_guard lock(mutex_);
    resetLocked();
}

void JitterBuffer::resetLocked() {
    for (Slot& slot : slots_)
        slot.present = false;
    haveBase_ = false;
    highest_ = -1;
    next_ = 0;
    playing_ = false;
    clock_ = 0;
    windowStart_ = 0;
    forgetJitter();
    target_ = initPre_;
    lastShrink_ = 0;
    underruns_ = 0;
}

void JitterBuffer::forgetJitter() {
    windowFill_ = 0;
    currentLateness_ = {};
    currentBurst_ = 0;
    groupOpen_ = false;
    burstClock_ = -1;
}

void JitterBuffer::LatenessExtremes::add(int64_t low, int64_t high) {
    if (kept == 0 || high > highest[0]) {
        highest[1] = highest[0];
        highest[0] = high;
    } else if (kept == 1 || high > highest[1]) {
        highest[1] = high;
    }
    if (kept == 0 || low < lowest[0]) {
        lowest[1] = lowest[0];
        lowest[0] = low;
    } else if (kept == 1 || low < lowest[1]) {
        lowest[1] = low;
    }
    kept = std::min(kept + 1, 2);
}

void JitterBuffer::LatenessExtremes::add(const LatenessExtremes& other) {
    for (int i = 0; i < other.kept; ++i)
        add(other.lowest[std::size_t(i)], other.highest[std::size_t(i)]);
}

int64_t JitterBuffer::LatenessExtremes::spread() const {
    const std::size_t second = kept > 1 ? 1 : 0;
    return highest[second] - lowest[second] + 1;
}

int JitterBuffer::bufferedFrames() const {
    return highest_ >= next_ ? int(highest_ + 1 - next_) : 0;
}

void JitterBuffer::put(uint32_t timestamp, const uint8_t* data, std::size_t size,
                       bool talkspurtStart) {
    std::lock_guard lock(mutex_);
    int64_t extended = 0;
    if (haveBase_)
        extended = lastExtended_ + int32_t(timestamp - lastTimestamp_);
    lastTimestamp_ = timestamp;
    lastExtended_ = extended;
    const int64_t spf = std::max(1u, config_.samplesPerFrame);
    // Floor division: early (reordered) frames before the first one get negative indexes.
    const int64_t index = extended >= 0 ? extended / spf : -((-extended + spf - 1) / spf);
    if (!haveBase_) {
        haveBase_ = true;
        next_ = index;
    }
    if (index < next_) {
        if (playing_) {
            ++stats_.late;
            return;
        }
        next_ = index; // reordered before playing started
    }
    if (index - next_ >= int64_t(capacity_)) {
        // A jump ahead (silence suppressed at the sender, or a flood): start over from here.
        for (Slot& slot : slots_) {
            if (slot.present)
                ++stats_.discarded;
            slot.present = false;
        }
        next_ = index;
        highest_ = index - 1;
        playing_ = false;
        forgetJitter();
        target_ = initPre_;
    }
    if (talkspurtStart)
        forgetJitter(); // arrival times after a pause say nothing about the network
    Slot& slot = slotFor(index);
    if (slot.present && slot.index == index) {
        ++stats_.duplicate;
        return;
    }
    slot.present = true;
    slot.index = index;
    slot.size = std::min(size, config_.maxFrameBytes);
    if (slot.size > 0)
        std::memcpy(slot.data.data(), data, slot.size);
    highest_ = std::max(highest_, index);
    noteArrival(index);
}

void JitterBuffer::noteArrival(int64_t index) {
    if (clock_ == 0) {
        // Before the first get the playout clock stands still (the device has not ticked
        // yet), so arrival times say nothing about jitter: what waits when playing starts is
        // a prefetch, shed like any excess. Only a frame coming after newer ones tells how far
        // the order is scrambled, and the buffer waits that far for it.
        const int64_t behind = highest_ - index;
        target_ = std::max(target_, unsigned(std::clamp<int64_t>(behind + 1, minPre_, maxPre_)));
        return;
    }
    const int64_t lateness = clock_ - index;
    burstLength_ = clock_ == burstClock_ && index == burstLast_ + 1 ? burstLength_ + 1 : 1;
    burstClock_ = clock_;
    burstLast_ = index;
    currentBurst_ = std::max(currentBurst_, burstLength_);
    if (!groupOpen_) {
        groupMin_ = groupMax_ = lateness;
        groupOpen_ = true;
    } else {
        groupMin_ = std::min(groupMin_, lateness);
        groupMax_ = std::max(groupMax_, lateness);
    }
    // Grow at once when frames come later (or earlier) than the target allows, again.
    target_ = std::max(target_, neededFrames());
}

unsigned JitterBuffer::neededFrames() const {
    LatenessExtremes all = currentLateness_;
    if (groupOpen_)
        all.add(groupMin_, groupMax_);
    for (int i = 0; i < windowFill_; ++i)
        all.add(windowLateness_[std::size_t(i)]);
    if (all.kept == 0)
        return minPre_;
    return unsigned(std::clamp<int64_t>(all.spread(), minPre_, maxPre_));
}

void JitterBuffer::closeArrivalGroup() {
    if (!groupOpen_)
        return;
    currentLateness_.add(groupMin_, groupMax_);
    groupOpen_ = false;
}

void JitterBuffer::endWindowIfDue() {
    const int64_t window = std::max(1u, 1000 / config_.frameTimeMs);
    if (clock_ - windowStart_ < window)
        return;
    windowStart_ = clock_;
    if (currentLateness_.kept == 0)
        return;
    std::move_backward(windowLateness_.begin(), windowLateness_.end() - 1, windowLateness_.end());
    std::move_backward(windowBurst_.begin(), windowBurst_.end() - 1, windowBurst_.end());
    windowLateness_[0] = currentLateness_;
    windowBurst_[0] = currentBurst_;
    windowFill_ = std::min(windowFill_ + 1, WindowCount);
    currentLateness_ = {};
    currentBurst_ = 0;
    // After calm windows the target follows the smaller spread down.
    target_ = neededFrames();
}

int JitterBuffer::burstFrames() const {
    int most = currentBurst_;
    for (int i = 0; i < windowFill_; ++i)
        most = std::max(most, windowBurst_[i]);
    return most;
}

JitterBuffer::Result JitterBuffer::get(uint8_t* out, std::size_t* size) {
    std::lock_guard lock(mutex_);
    ++clock_;
    closeArrivalGroup();
    endWindowIfDue();
    if (!haveBase_)
        return Result::Empty;
    if (!playing_) {
        if (bufferedFrames() < int(target_))
            return Result::Empty;
        playing_ = true;
    }
    // One spare frame over the target rides out jitter a little worse than measured; when the
    // whole spread is the frames that come together in one packet, there is no jitter to ride.
    const int spare = int(target_) > burstFrames() ? 1 : 0;
    if (bufferedFrames() > int(target_) + spare && clock_ - lastShrink_ >= ShrinkInterval) {
        Slot& oldest = slotFor(next_);
        if (oldest.present && oldest.index == next_) {
            oldest.present = false;
            ++stats_.discarded;
        } else {
            ++stats_.lost; // a gap skipped over is never played
        }
        ++next_;
        lastShrink_ = clock_;
    }
    if (next_ > highest_) {
        // Underrun: wait for the late frame (the delay grows by one frame); after a long gap
        // the source has stopped, and playing restarts with a fresh prefetch.
        if (++underruns_ > int(maxPre_)) {
            playing_ = false;
            underruns_ = 0;
            return Result::Empty;
        }
        return Result::Missing;
    }
    underruns_ = 0;
    Slot& slot = slotFor(next_);
    if (!slot.present || slot.index != next_) {
        // Below its target the buffer waits for the frame (growing its delay); above it the
        // frame counts as lost.
        if (bufferedFrames() <= int(target_))
            return Result::Missing;
        ++next_;
        ++stats_.lost;
        return Result::Missing;
    }
    ++next_;
    slot.present = false;
    std::memcpy(out, slot.data.data(), slot.size);
    *size = slot.size;
    return Result::Frame;
}

JitterBuffer::Stats JitterBuffer::stats() const {
    std::lock_guard lock(mutex_);
    Stats s = stats_;
    s.delayMs = unsigned(bufferedFrames()) * config_.frameTimeMs;
    s.targetMs = target_ * config_.frameTimeMs;
    return s;
}

} // namespace stack
