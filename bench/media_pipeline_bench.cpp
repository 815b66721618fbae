// SPDX-License-Identifier: GPL-3.0-or-later
// The media pipeline's cost per 20 ms frame against bare bcg729, and its mouth-to-ear delay
// between two endpoints on loopback against the bare packetising and coding loop.
#include "CallSide.h"
#include "Platform/Foundation/Shared.h"
#include "Signal.h"
#include "ThreadStall.h"
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/EchoCanceller.h"
#include "VuDOZAD/Stack/media/JitterBuffer.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/PortAudioSoundDevice.h"
#include "VuDOZAD/Stack/media/RtpPacket.h"

extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>

using namespace stack;

namespace {

constexpr int FrameSamples = 160; // 20 ms
const CodecInfo G729{MediaType::Audio, 18, "G729", 8000, 1};

// A bridge port that runs one call's path in-line: encode, RTP out and in, jitter buffer,
// decode. Single-threaded, so the cost of each stage is on the clock.
class LoopPort : public MediaPort {
public:
    explicit LoopPort(CodecManager& codecs) : codecs_(codecs) {
        codecs_.allocCodec(G729, &codec_);
        CodecParam param;
        codecs_.defaultParam(G729, &param);
        codec_->op->open(codec_, &param);
    }
    ~LoopPort() override {
        codec_->op->close(codec_);
        codecs_.deallocCodec(codec_);
    }
    unsigned clockRate() const override { return 8000; }
    unsigned samplesPerFrame() const override { return FrameSamples; }
    void putFrame(const int16_t* samples) override {
        uint8_t packet[RtpHeaderSize + 20];
        Frame in{FrameType::Audio, const_cast<int16_t*>(samples), FrameSamples * 2, ts_};
        Frame out{FrameType::None, packet + RtpHeaderSize, 0, 0};
        codec_->op->encode(codec_, &in, 20, &out);
        writeRtpHeader(RtpHeader{false, 18, seq_++, uint32_t(ts_), 0x1234}, packet);
        ts_ += FrameSamples;
        RtpHeader h;
        const uint8_t* payload = nullptr;
        std::size_t size = 0;
        parseRtp(packet, sizeof packet, &h, &payload, &size);
        Frame frames[2];
        unsigned count = 2;
        const uint64_t ts = h.timestamp;
        codec_->op->parse(codec_, const_cast<uint8_t*>(payload), size, &ts, &count, frames);
        for (unsigned i = 0; i < count; ++i)
            jitter_.put(uint32_t(frames[i].timestamp), static_cast<uint8_t*>(frames[i].buf), 10);
    }
    bool getFrame(int16_t* samples) override {
        for (int half = 0; half < 2; ++half) {
            uint8_t bits[10];
            std::size_t size = 0;
            if (jitter_.get(bits, &size) != JitterBuffer::Result::Frame) {
                std::fill(samples + half * 80, samples + half * 80 + 80, int16_t(0));
                continue;
            }
            Frame in{FrameType::Audio, bits, size, 0};
            Frame out{FrameType::None, samples + half * 80, 0, 0};
            codec_->op->decode(codec_, &in, 160, &out);
        }
        return true;
    }

private:
    CodecManager& codecs_;
    Codec* codec_ = nullptr;
    JitterBuffer jitter_{JitterBuffer::Config{10, 80, 10, -1, -1, -1, -1}};
    uint64_t ts_ = 0;
    uint16_t seq_ = 0;
};

MediaConfig benchConfig() {
    MediaConfig c;
    c.ecTailLen = 0; // the bench runs its own canceller in-line
    return c;
}

void BM_FramePipeline(benchmark::State& state) {
    MediaEndpoint endpoint;
    endpoint.init(benchConfig());
    Conference bridge(benchConfig());
    LoopPort port(*endpoint.codecManager());
    int slot = -1;
    bridge.addPort(&port, &slot);
    mediatest::CaptureDeviceFactory devices;
    devices.clockless = true; // this loop is the audio thread
    platform::ScopedShared<SoundDeviceFactory> useDevices(devices);
    bridge.connect(0, slot);
    bridge.connect(slot, 0);
    EchoCanceller echo(FrameSamples, 8000, 200, 0);
    const auto speech = mediatest::chirp(300, 3000, 6000, 8000);
    std::vector<int16_t> capture(FrameSamples), playback(FrameSamples);
    std::size_t at = 0;
    for (auto _ : state) {
        std::copy(speech.begin() + at, speech.begin() + at + FrameSamples, capture.begin());
        at = (at + FrameSamples) % speech.size();
        echo.capture(capture.data());
        bridge.processFrame(capture.data(), playback.data());
        echo.playback(playback.data());
        benchmark::DoNotOptimize(playback.data());
    }
    // Seconds of work per second of audio.
    state.counters["realtime_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.020,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Bare bcg729: a 20 ms frame coded and decoded as two 10 ms frames.
void bareCodecLoop(benchmark::State& state) {
    auto* enc = initBcg729EncoderChannel(0);
    auto* dec = initBcg729DecoderChannel();
    const auto speech = mediatest::chirp(300, 3000, 6000, 8000);
    uint8_t bits[10];
    uint8_t length = 0;
    int16_t out[80];
    std::size_t at = 0;
    for (auto _ : state) {
        for (int half = 0; half < 2; ++half) {
            bcg729Encoder(enc, speech.data() + at + half * 80, bits, &length);
            bcg729Decoder(dec, bits, 10, 0, 0, 0, out);
            benchmark::DoNotOptimize(out);
        }
        at = (at + FrameSamples) % speech.size();
    }
    closeBcg729EncoderChannel(enc);
    closeBcg729DecoderChannel(dec);
}

void BM_FramePipeline_Baseline(benchmark::State& state) {
    bareCodecLoop(state);
}

// Our codec layer alone: the G.729 codec from the codec manager, a 20 ms frame encoded to one
// payload and its two 10 ms frames decoded.
void BM_G729Codec(benchmark::State& state) {
    MediaEndpoint endpoint;
    endpoint.init(benchConfig());
    CodecManager& codecs = *endpoint.codecManager();
    Codec* codec = nullptr;
    codecs.allocCodec(G729, &codec);
    CodecParam param;
    codecs.defaultParam(G729, &param);
    codec->op->open(codec, &param);
    const auto speech = mediatest::chirp(300, 3000, 6000, 8000);
    uint8_t payload[20];
    int16_t out[80];
    std::size_t at = 0;
    for (auto _ : state) {
        Frame in{FrameType::Audio, const_cast<int16_t*>(speech.data() + at), FrameSamples * 2, 0};
        Frame coded{FrameType::None, payload, 0, 0};
        codec->op->encode(codec, &in, sizeof payload, &coded);
        for (int half = 0; half < 2; ++half) {
            Frame bits{FrameType::Audio, payload + half * 10, 10, 0};
            Frame pcm{FrameType::None, out, 0, 0};
            codec->op->decode(codec, &bits, sizeof out, &pcm);
            benchmark::DoNotOptimize(out);
        }
        at = (at + FrameSamples) % speech.size();
    }
    codec->op->close(codec);
    codecs.deallocCodec(codec);
}

void BM_G729Codec_Baseline(benchmark::State& state) {
    bareCodecLoop(state);
}

// The lag (in samples) at which `out` best matches `in`, by normalised cross-correlation.
int bestLag(const std::vector<int16_t>& in, const std::vector<int16_t>& out, int maxLag) {
    int best = 0;
    double bestScore = -1;
    for (int lag = 0; lag < maxLag && lag + int(in.size()) <= int(out.size()); ++lag) {
        double dot = 0, energy = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            dot += double(in[i]) * out[i + lag];
            energy += double(out[i + lag]) * out[i + lag];
        }
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

double bareCodecDelayMs();

// The whole budget of one iteration, printed as measured: the device latencies the default
// devices report (0 without a device), the 20 ms a packet takes to fill, the codec's own delay
// and what the jitter buffer and transport add to it in the measured pipeline (the wait for the
// receiving device's next tick included).
double printBudget(const char* name, int iteration, double pipelineMs, double codecMs) {
    double inSeconds = 0;
    double outSeconds = 0;
    const bool device = PortAudioSoundDevice::defaultLowLatencies(inSeconds, outSeconds);
    const double fillMs = FrameSamples / 8.0;
    const double totalMs = inSeconds * 1000 + fillMs + pipelineMs + outSeconds * 1000;
    std::printf("%s iteration %d: device in %.1f ms%s + packet fill %.1f ms + codec %.1f "
                "ms + jitter buffer and transport %.1f ms + device out %.1f ms = %.1f ms\n",
                name, iteration, inSeconds * 1000, device ? "" : " (no device)", fillMs, codecMs,
                pipelineMs - codecMs, outSeconds * 1000, totalMs);
    return totalMs;
}

double msBetween(mediatest::CaptureSoundDevice::Clock::time_point from,
                 mediatest::CaptureSoundDevice::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// How late a device's clock ticks were done, at worst, over its first `frames` ticks: each is
// due a frame time after the one before, from the first tick on. A loaded machine holding up
// an audio thread shows here; the receive buffer takes what it does to the packets for jitter.
double worstTickLateMs(const mediatest::CaptureSoundDevice& device, std::size_t frames) {
    const auto first = *device.playedAt(0);
    double worst = 0;
    for (std::size_t k = 0; k < frames; ++k) {
        const double late = msBetween(first, *device.tickDoneAt(k * FrameSamples)) - k * 20.0;
        worst = std::max(worst, late);
    }
    return worst;
}

// The first played sample of the first tick of `device` that began at or after `when`.
std::size_t firstTickFrom(const mediatest::CaptureSoundDevice& device,
                          mediatest::CaptureSoundDevice::Clock::time_point when) {
    std::size_t index = 0;
    while (*device.playedAt(index) < when)
        index += FrameSamples;
    return index;
}

// Where one iteration's delay went, from the devices' clocks: how far apart the two devices
// started, how late their ticks were done, when A's tick had coded and sent the chirp's first
// packet, B's first tick after that (one a fraction of a millisecond later may still come
// before the packet is in B's buffer), how long after that tick the chirp was played, and the
// delay B's receive buffer steers to: over one packet's 20 ms only when it saw jitter (a held
// up audio or receive thread, on a loaded machine). Returns how late the ticks were done.
double printWhereTheDelayWent(const char* name, int iteration,
                              const mediatest::CaptureSoundDevice& mouth,
                              const mediatest::CaptureSoundDevice& ear, std::size_t heardAt,
                              double codecMs, const StreamStats& received) {
    const auto spoken = *mouth.lastFeedHeardAt();
    // The tick that took the chirp in began a frame time after its first sample.
    const auto taken = firstTickFrom(mouth, spoken + std::chrono::milliseconds(20));
    const auto sent = *mouth.tickDoneAt(taken);
    const std::size_t tick = firstTickFrom(ear, sent);
    const double lateMs = std::max(worstTickLateMs(mouth, taken / FrameSamples + 1),
                                   worstTickLateMs(ear, tick / FrameSamples + 1));
    std::printf("%s iteration %d: devices started %.1f ms apart, their ticks done up "
                "to %.1f ms late; A sent the chirp %.1f ms after its tick, B's next tick came "
                "%.1f ms later, then played it %.1f ms after that (codec %.1f ms aside); "
                "receive buffer now %u ms, steering to %u ms for the jitter it saw\n",
                name, iteration, msBetween(*mouth.playedAt(0), *ear.playedAt(0)), lateMs,
                msBetween(*mouth.playedAt(taken), sent), msBetween(sent, *ear.playedAt(tick)),
                msBetween(*ear.playedAt(tick), *ear.playedAt(heardAt)) - codecMs, codecMs,
                received.bufferDelayMs, received.bufferTargetMs);
    return lateMs;
}

// Nearest-rank percentile of `values` (not empty).
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// A call between two sides on loopback with G.729, each with its own device. The devices tick
// at no set phase to each other: B's starts a random fraction of a frame after A's (`phase`).
// B's RTP receive thread is the one thread B's transport starts.
struct LoopbackCall {
    LoopbackCall(MediaEndpoint& endpoint, std::vector<mediatest::CaptureSoundDevice*>& created,
                 uint16_t base, double phase)
        : a(endpoint, base), threadsBeforeB(benchstall::threadIds()),
          b(endpoint, uint16_t(base + 2)), receiveThread(benchstall::newThread(threadsBeforeB)) {
        a.activate(mediatest::answerFrom(uint16_t(base + 2), 18, "G729/8000"));
        b.activate(mediatest::answerFrom(base, 18, "G729/8000"));
        created.clear();
        a.connect();
        std::this_thread::sleep_for(
            std::chrono::microseconds(int64_t(phase * FrameSamples / 8.0 * 1000)));
        b.connect();
        mouth = created[0];
        ear = created[1];
    }

    mediatest::CallSide a;
    std::set<pid_t> threadsBeforeB;
    mediatest::CallSide b;
    pid_t receiveThread;
    mediatest::CaptureSoundDevice* mouth = nullptr;
    mediatest::CaptureSoundDevice* ear = nullptr;
};

struct ChirpDelay {
    double totalMs = 0;    // the whole budget
    double pipelineMs = 0; // from the captured frame's end to B's playing
    double lateMs = 0;     // how late the devices' ticks were done
    unsigned targetMs = 0; // the delay B's receive buffer steers to afterwards
};

// A chirp fed into A's capture is found in B's playback; `whileSpoken` runs right after the
// feed. The delay runs from when the chirp's first sample entered A's device (the start of the
// captured frame holding it) to when B's device played it, so the wait for each device's own
// clock tick counts as it would on real hardware.
ChirpDelay measureChirp(LoopbackCall& call, const char* name, int iteration, double codecMs,
                        const std::function<void()>& whileSpoken = {}) {
    const std::size_t before = call.ear->playedCount();
    const auto chirp = mediatest::chirp(300, 3000, 6000, 4000);
    call.mouth->feed(chirp);
    if (whileSpoken)
        whileSpoken();
    while (call.ear->playedCount() < before + 8000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto played = call.ear->played();
    const std::vector<int16_t> heard(played.begin() + long(before), played.end());
    const std::size_t heardAt = before + std::size_t(bestLag(chirp, heard, 3200));
    ChirpDelay delay;
    delay.pipelineMs = msBetween(*call.mouth->lastFeedHeardAt(), *call.ear->playedAt(heardAt)) -
                       FrameSamples / 8.0;
    const StreamStats received = call.b.media->stats();
    delay.targetMs = received.bufferTargetMs;
    delay.lateMs =
        printWhereTheDelayWent(name, iteration, *call.mouth, *call.ear, heardAt, codecMs, received);
    delay.totalMs = printBudget(name, iteration, delay.pipelineMs, codecMs);
    return delay;
}

// The phase of B's device to A's: random in each run, as two devices have.
double randomPhase() {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0, 1)(generator);
}

// The devices, the media endpoint with G.729 first, and the codec's own delay, for a bench of
// loopback calls.
struct MouthToEarRig {
    MouthToEarRig() {
        devices.prepare = [this](mediatest::CaptureSoundDevice& d) { created.push_back(&d); };
        endpoint.init(mediatest::testMediaConfig());
        endpoint.codecManager()->setCodecPriority("G729", 200);
    }
    // A new call, once B has played half a second: what reached B before its device first
    // ticked waits as a prefetch at first and is shed a frame at a time, and the delay wanted
    // is the one a conversation has after that.
    std::unique_ptr<LoopbackCall> settledCall() {
        auto call = std::make_unique<LoopbackCall>(endpoint, created, mediatest::freePortRun(4),
                                                   randomPhase());
        while (call->ear->playedCount() < 4000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return call;
    }

    mediatest::CaptureDeviceFactory devices;
    std::vector<mediatest::CaptureSoundDevice*> created;
    platform::ScopedShared<SoundDeviceFactory> useDevices{devices};
    MediaEndpoint endpoint;
    const double codecMs = bareCodecDelayMs();
};

// p95 and worst of a run's delays, on one line the goals read.
void printSpread(const char* what, const std::vector<double>& totals) {
    if (totals.empty())
        return;
    std::printf("%s: p95 %.1f ms, worst %.1f ms over %zu runs\n", what, percentile(totals, 0.95),
                *std::max_element(totals.begin(), totals.end()), totals.size());
}

// G.729 over loopback, no jitter: one chirp a call, B's device at a random phase to A's.
void BM_MouthToEar(benchmark::State& state) {
    MouthToEarRig rig;
    std::vector<double> totals;
    ChirpDelay worst;
    for (auto _ : state) {
        auto call = rig.settledCall();
        const ChirpDelay delay =
            measureChirp(*call, "MouthToEar", int(totals.size()) + 1, rig.codecMs);
        totals.push_back(delay.totalMs);
        if (delay.totalMs > worst.totalMs)
            worst = delay;
        state.SetIterationTime(delay.pipelineMs / 1000);
    }
    state.counters["worst_total_ms"] = worst.totalMs;
    printSpread("MouthToEar over random phases", totals);
    // A thread the machine held up shows as jitter, which the receive buffer rides out.
    std::printf("MouthToEar worst total: %.1f ms (its device ticks done up to %.1f ms late, its "
                "receive buffer steering to %u ms)\n",
                worst.totalMs, worst.lateMs, worst.targetMs);
}

// As above, with B's RTP receive thread held up for 50 ms right after the chirp is fed (its
// first packets come late, in a burst), then a second chirp fed 2.5 s after the stall: a
// conversation is back to its usual delay within 3 s.
void BM_MouthToEarStall(benchmark::State& state) {
    MouthToEarRig rig;
    std::vector<double> during, after;
    for (auto _ : state) {
        auto call = rig.settledCall();
        const int iteration = int(during.size()) + 1;
        const auto stalledAt = std::chrono::steady_clock::now();
        const ChirpDelay held = measureChirp(*call, "MouthToEarStall", iteration, rig.codecMs, [&] {
            if (call->receiveThread < 0 ||
                !benchstall::stall(call->receiveThread, std::chrono::milliseconds(50)))
                state.SkipWithError("B's receive thread could not be held up");
        });
        std::this_thread::sleep_until(stalledAt + std::chrono::milliseconds(2500));
        const ChirpDelay later =
            measureChirp(*call, "MouthToEarAfterStall", iteration, rig.codecMs);
        during.push_back(held.totalMs);
        after.push_back(later.totalMs);
        state.SetIterationTime(held.pipelineMs / 1000);
    }
    printSpread("MouthToEarStall with one 50 ms stall of the receiving thread", during);
    printSpread("MouthToEarStall 2.5 s after the stall", after);
}

// The bare loop: 20 ms packets of two frames, coded and decoded with nothing between; the
// codec's own delay in ms.
double bareCodecDelayMs() {
    auto* enc = initBcg729EncoderChannel(0);
    auto* dec = initBcg729DecoderChannel();
    const auto chirp = mediatest::chirp(300, 3000, 6000, 4000);
    std::vector<int16_t> in(chirp);
    in.resize(8000, 0);
    std::vector<int16_t> out;
    uint8_t bits[10];
    uint8_t length = 0;
    int16_t pcm[80];
    for (std::size_t at = 0; at + 80 <= in.size(); at += 80) {
        bcg729Encoder(enc, in.data() + at, bits, &length);
        bcg729Decoder(dec, bits, 10, 0, 0, 0, pcm);
        out.insert(out.end(), pcm, pcm + 80);
    }
    closeBcg729EncoderChannel(enc);
    closeBcg729DecoderChannel(dec);
    return bestLag(chirp, out, 800) / 8.0;
}

// The bare loop hands over whole frames; the timing above leaves out the time a frame takes to
// fill in the same way, so what the pipeline adds is the difference.
void BM_MouthToEar_Baseline(benchmark::State& state) {
    double delayMs = 0;
    for (auto _ : state) {
        delayMs = bareCodecDelayMs();
        state.SetIterationTime(delayMs / 1000);
    }
    state.counters["delay_ms"] = delayMs;
}

} // namespace

BENCHMARK(BM_FramePipeline);
BENCHMARK(BM_FramePipeline_Baseline);
BENCHMARK(BM_G729Codec);
BENCHMARK(BM_G729Codec_Baseline);
// Twenty calls, eight with a stall; the benchsmoke test (DK_BENCH_SMOKE) makes one of each.
const bool smoke = std::getenv("DK_BENCH_SMOKE") != nullptr;
BENCHMARK(BM_MouthToEar)
    ->UseManualTime()
    ->Iterations(smoke ? 1 : 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouthToEarStall)
    ->UseManualTime()
    ->Iterations(smoke ? 1 : 8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouthToEar_Baseline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
