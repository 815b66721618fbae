// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/Stream.h"

#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/LocalSdp.h"
#include "VuDOZAD/Stack/media/RtcpPacket.h"
#include "VuDOZAD/Stack/media/RtpPacket.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

namespace stack {
namespace {

// A packet more than this many sequence numbers from the newest, in either direction, is a jump
// that onRtp treats as a stray.
constexpr int MaxSeqJump = 100;
// The most frames onRtp lets the codec split one payload into.
constexpr unsigned MaxFramesPerPacket = 64;

uint32_t randomWord() {
    // Seeded once per thread, so each thread draws from its own generator without locking.
    static thread_local std::mt19937 rng(std::random_device{}());
    return rng();
}

// Now as a 64-bit NTP timestamp: seconds since 1900, then the fraction of a second.
uint64_t ntpNow() {
    constexpr uint64_t UnixToNtp = 2208988800ull;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros =
        uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    const uint64_t seconds = micros / 1000000 + UnixToNtp;
    // The microseconds are scaled to units of 1/2^32 s: half a second, 500000 µs, gives a fraction
    // of 2^31.
    const uint64_t fraction = (micros % 1000000) * (1ull << 32) / 1000000;
    return seconds << 32 | fraction;
}

// The middle 32 bits of an NTP timestamp: 1/65536 s units, as LSR and DLSR count.
uint32_t ntpMiddle(uint64_t ntp) {
    return uint32_t(ntp >> 16);
}

bool sends(MediaDirection d) {
    return d == MediaDirection::SendRecv || d == MediaDirection::SendOnly;
}
bool receives(MediaDirection d) {
    return d == MediaDirection::SendRecv || d == MediaDirection::RecvOnly;
}

JitterBuffer::Config jitterConfig(const StreamInfo& info, unsigned frameSamples) {
    JitterBuffer::Config c = info.jitter;
    c.frameTimeMs = std::max(1u, info.param.info.frameTimeMs);
    c.samplesPerFrame = frameSamples;
    // The largest coded frame: the bit rate over one frame time, or 16-bit PCM at worst.
    c.maxFrameBytes =
        std::max<std::size_t>(1, std::size_t(info.param.info.maxBps) * c.frameTimeMs / 8000);
    return c;
}

} // namespace

int Stream::create(CodecManager& codecs, RtpTransport& transport, const StreamInfo& info,
                   RtpSenderState& sender, std::unique_ptr<Stream>* out) {
    // A zero frame time or clock rate would make the frame and packet sample counts zero.
    if (!out || info.param.info.frameTimeMs == 0 || info.codec.clockRate == 0)
        return Status::InvalidArgument;
    // After this point an early return destroys the partly built stream through the unique_ptr,
    // and its destructor closes and frees any codec it holds.
    std::unique_ptr<Stream> stream(new Stream(codecs, transport, info, sender));
    if (const int s = codecs.allocCodec(info.codec, &stream->codec_); s != Status::Success)
        return s;
    Codec* codec = stream->codec_;
    if (const int s = codec->op->init(codec); s != Status::Success)
        return s;
    CodecParam param = info.param;
    // The codec sees its own payload type; the negotiated rtpPt is written only into outgoing
    // headers and checked only on incoming ones.
    param.info.pt = info.codec.pt;
    if (const int s = codec->op->open(codec, &param); s != Status::Success)
        return s;
    // No silence suppression while the stream settles.
    if (param.setting.vad) {
        // The codec first runs with VAD off; putFrame hands back info_.param once VadHoldOffMs of
        // audio has passed.
        CodecParam quiet = param;
        quiet.setting.vad = false;
        codec->op->modify(codec, &quiet);
        stream->vadHeldOff_ = true;
    }
    // The callbacks hold a raw pointer; the destructor detaches from the transport before the
    // stream's members go.
    Stream* raw = stream.get();
    transport.attach(
        info.remoteRtp, info.remoteRtcp,
        [raw](const uint8_t* data, std::size_t size) { raw->onRtp(data, size); },
        [raw](const uint8_t* data, std::size_t size) { raw->onRtcp(data, size); });
    *out = std::move(stream);
    return Status::Success;
}

Stream::Stream(CodecManager& codecs, RtpTransport& transport, const StreamInfo& info,
               RtpSenderState& sender)
    : codecs_(codecs), transport_(transport), info_(info), sender_(sender),
      frameSamples_(info.codec.clockRate * info.param.info.frameTimeMs / 1000),
      packetSamples_(info.codec.clockRate * info.ptimeMs / 1000),
      jitter_(jitterConfig(info, frameSamples_)) {
    // Only a call's first stream picks a random SSRC, sequence and timestamp; later streams carry
    // on from the shared state, so the peer sees one continuing source.
    if (!sender_.valid) {
        sender_ = RtpSenderState{true, randomWord(), uint16_t(randomWord()), randomWord()};
    }
    // pending_ never holds more than one packet less a sample plus one bridge frame before it
    // drains.
    pending_.reserve(packetSamples_ + info.bridgeSamplesPerFrame);
    // The buffer has room for the header and a packet of 16-bit PCM, which is the most the encoder
    // may write.
    packet_.resize(RtpHeaderSize + packetSamples_ * 2);
    frameBytes_.resize(std::max<std::size_t>(frameSamples_ * 2, 160));
    decoded_.resize(std::max<std::size_t>(frameSamples_, 80));
    // The first report is due after 5 s plus up to half a second at random, counted in samples:
    // 40000 to 43999 at 8000 Hz.
    nextRtcp_ = uint64_t(info.codec.clockRate) * RtcpIntervalMs / 1000 +
                randomWord() % (info.codec.clockRate / 2);
}

Stream::~Stream() {
    transport_.detach();
    if (codec_) {
        codec_->op->close(codec_);
        codecs_.deallocCodec(codec_);
    }
}

bool Stream::getFrame(int16_t* samples) {
    const unsigned total = info_.bridgeSamplesPerFrame;
    // Any part not filled by decoding or concealment stays silent.
    std::fill(samples, samples + total, int16_t(0));
    if (!receives(info_.direction))
        return false;
    bool any = false;
    // One bridge frame may take several codec frames: 320 bridge samples and 160-sample codec
    // frames make two jitter reads, and a bridge frame shorter than one codec frame reads none.
    for (unsigned at = 0; at + frameSamples_ <= total; at += frameSamples_) {
        std::size_t size = 0;
        const JitterBuffer::Result result = jitter_.get(frameBytes_.data(), &size);
        Frame out{FrameType::None, decoded_.data(), 0, 0};
        if (result == JitterBuffer::Result::Frame) {
            Frame in{FrameType::Audio, frameBytes_.data(), size, 0};
            if (codec_->op->decode(codec_, &in, unsigned(decoded_.size() * 2), &out) !=
                Status::Success)
                continue;
        } else if (result == JitterBuffer::Result::Missing && codec_->op->recover &&
                   info_.param.setting.plc) {
            // Concealment runs only when the codec offers recover and the settings enable PLC; the
            // count is raised under mutex_ because stats() reads it on another thread.
            if (codec_->op->recover(codec_, unsigned(decoded_.size() * 2), &out) != Status::Success)
                continue;
            std::lock_guard lock(mutex_);
            ++stats_.concealed;
        } else {
            continue; // missing without concealment, or nothing: silence
        }
        // out.size is in bytes; at most one codec frame of samples is copied into this slot.
        std::copy(decoded_.begin(),
                  decoded_.begin() + std::min<std::size_t>(out.size / 2, frameSamples_),
                  samples + at);
        any = true;
    }
    return any;
}

void Stream::putFrame(const int16_t* samples) {
    const unsigned count = info_.bridgeSamplesPerFrame;
    // Counted in every direction, so VAD hold-off and RTCP timing follow the bridge clock even
    // when nothing is sent.
    samplesSent_ += count;
    // At 8000 Hz the hold-off ends after 4800 samples, which is 30 frames of 160.
    if (vadHeldOff_ && samplesSent_ >= uint64_t(info_.codec.clockRate) * VadHoldOffMs / 1000) {
        codec_->op->modify(codec_, &info_.param);
        vadHeldOff_ = false;
    }
    if (sends(info_.direction)) {
        pending_.insert(pending_.end(), samples, samples + count);
        // With 160-sample bridge frames and 240-sample packets, the first call sends nothing; the
        // second holds 320, sends 240 and keeps 80.
        while (pending_.size() >= packetSamples_) {
            sendPacket(pending_.data(), packetSamples_);
            pending_.erase(pending_.begin(), pending_.begin() + packetSamples_);
        }
    }
    maybeSendRtcp();
}

void Stream::sendPacket(const int16_t* pcm, std::size_t samples) {
    Frame in{FrameType::Audio, const_cast<int16_t*>(pcm), samples * 2, sender_.timestamp};
    Frame out{FrameType::None, packet_.data() + RtpHeaderSize, 0, 0};
    const int status =
        codec_->op->encode(codec_, &in, unsigned(packet_.size() - RtpHeaderSize), &out);
    // The timestamp advances even when the encoder yields nothing, so a silence gap shows in the
    // timestamps while the sequence stays unbroken.
    const uint32_t timestamp = sender_.timestamp;
    sender_.timestamp += uint32_t(samples);
    if (status != Status::Success || out.type == FrameType::None || out.size == 0) {
        marker_ = true; // the next packet starts a talkspurt
        return;
    }
    writeRtpHeader(RtpHeader{marker_, uint8_t(info_.rtpPt), sender_.seq, timestamp, sender_.ssrc},
                   packet_.data());
    // The sequence number moves only for packets actually written.
    ++sender_.seq;
    marker_ = false;
    // The counters rise only on a successful send, and they feed the RTCP sender info.
    if (transport_.sendRtp(packet_.data(), RtpHeaderSize + out.size) == Status::Success) {
        std::lock_guard lock(mutex_);
        ++stats_.txPackets;
        stats_.txBytes += out.size;
    }
}

void Stream::maybeSendRtcp() {
    if (samplesSent_ < nextRtcp_)
        return;
    // The next report is scheduled from now, not from the previous due time, so a late call does
    // not set off a burst of reports.
    nextRtcp_ = samplesSent_ + uint64_t(info_.codec.clockRate) * RtcpIntervalMs / 1000 +
                randomWord() % (info_.codec.clockRate / 2);
    RtcpReport report;
    report.ssrc = sender_.ssrc;
    {
        std::lock_guard lock(mutex_);
        // Sender info goes out only when something was sent and the direction still sends.
        report.isSender = stats_.txPackets > 0 && sends(info_.direction);
        if (report.isSender) {
            report.sender = RtcpSenderInfo{ntpNow(), sender_.timestamp, uint32_t(stats_.txPackets),
                                           uint32_t(stats_.txBytes)};
        }
        // A report block is added only once a source has been seen.
        if (haveSource_) {
            report.hasBlock = true;
            fillReportBlock(report.block);
        }
    }
    uint8_t buffer[RtcpMaxSize];
    // A zero size from writeRtcpReport means nothing is sent.
    if (const std::size_t size = writeRtcpReport(report, info_.cname, buffer, sizeof buffer))
        transport_.sendRtcp(buffer, size);
}

void Stream::fillReportBlock(RtcpReportBlock& block) {
    block.ssrc = sourceSsrc_;
    // Clamped to the signed 24-bit range that the report field holds.
    block.cumulativeLost = int32_t(std::clamp<int64_t>(stats_.lost, -8388608, 8388607));
    block.highestSeq = cycles_ + maxSeq_;
    block.jitter = uint32_t(jitter_ts_);
    // Fraction lost since the previous report (RFC 3550 A.3); duplicates can make it negative.
    const int64_t expected = int64_t(cycles_) + maxSeq_ - baseSeq_ + 1;
    const int64_t expectedInterval = expected - expectedPrior_;
    const int64_t lostInterval = expectedInterval - int64_t(received_ - receivedPrior_);
    expectedPrior_ = expected;
    receivedPrior_ = received_;
    // Example: 100 expected and 95 received since the last report give 5*256/100 = 12.
    block.fractionLost =
        expectedInterval <= 0 || lostInterval <= 0
            ? 0
            : uint8_t(std::min<int64_t>(255, (lostInterval << 8) / expectedInterval));
    // LSR and DLSR (RFC 3550 6.4.1): which of the source's SRs we saw last, and how long ago.
    if (haveSenderReport_ && senderReportSsrc_ == sourceSsrc_) {
        const auto waited = std::chrono::steady_clock::now() - senderReportArrival_;
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(waited).count();
        block.lsr = senderReportNtp_;
        // Waiting 0.5 s gives 500000*65536/1000000 = 32768.
        block.dlsr = uint32_t(uint64_t(std::max<int64_t>(0, micros)) * 65536 / 1000000);
    }
}

void Stream::noteReceived(uint16_t seq, uint32_t timestamp) {
    // Caller holds mutex_. Sequence tracking and jitter after RFC 3550 A.1 and A.8.
    if (!haveSource_) {
        // The first packet sets the base, so nothing counts as lost yet.
        haveSource_ = true;
        maxSeq_ = seq;
        cycles_ = 0;
        baseSeq_ = seq;
        received_ = 0;
        expectedPrior_ = 0;
        receivedPrior_ = 0;
        haveTransit_ = false;
    } else if (uint16_t(seq - maxSeq_) < 0x8000) {
        // A forward step that wraps, from a newest of 65535 to 2, adds a cycle of 65536.
        if (seq < maxSeq_)
            cycles_ += 0x10000;
        maxSeq_ = seq;
    } else {
        // Older than the newest; older than the first that came too when the order was
        // scrambled from the start: the expected run begins with it, so that its arrival does
        // not cancel a packet really lost.
        const int64_t extended = int64_t(cycles_) + maxSeq_ - uint16_t(maxSeq_ - seq);
        // Example: 10 arrives first, then 8; the extended 8 becomes the base, so 3 are expected
        // and 2 received, and the still missing 9 counts as lost.
        baseSeq_ = std::min(baseSeq_, extended);
    }
    ++received_;
    const int64_t expected = int64_t(cycles_) + maxSeq_ - baseSeq_ + 1;
    // Duplicates can drive this below zero.
    stats_.lost = expected - int64_t(received_);

    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Arrival is converted to timestamp units so that transit compares with RTP timestamps; only
    // differences of transit are used, so the steady clock's epoch does not matter.
    const int64_t arrival = std::chrono::duration_cast<std::chrono::microseconds>(now).count() *
                            int64_t(info_.codec.clockRate) / 1000000;
    const int64_t transit = arrival - int64_t(timestamp);
    if (haveTransit_) {
        const double d = double(std::llabs(transit - lastTransit_));
        // Smoothed with a gain of 1/16; at 8000 Hz, 80 timestamp units of jitter become 10 ms.
        jitter_ts_ += (d - jitter_ts_) / 16.0;
    }
    lastTransit_ = transit;
    haveTransit_ = true;
    stats_.jitterMs = unsigned(jitter_ts_ * 1000 / info_.codec.clockRate);
}

void Stream::onRtp(const uint8_t* data, std::size_t size) {
    RtpHeader header;
    const uint8_t* payload = nullptr;
    std::size_t payloadSize = 0;
    {
        std::lock_guard lock(mutex_);
        // Parsing, the checks and the receive state all run under the lock that stats() and the
        // RTCP path also take.
        if (parseRtp(data, size, &header, &payload, &payloadSize) != Status::Success) {
            ++stats_.discarded;
            return;
        }
        if (header.pt == TelephoneEventPt)
            return; // RFC 2833 events are not played
        // A payload type other than the negotiated one is counted as discarded.
        if (header.pt != info_.rtpPt) {
            ++stats_.discarded;
            return;
        }
        // A stream that does not receive drops packets without counting them.
        if (!receives(info_.direction))
            return;
        // A packet of another source or far from the sequence restarts the stream only when
        // the next one follows it (RFC 3550 A.1); alone it is a stray, a late duplicate say,
        // and is dropped.
        if (haveSource_ && (header.ssrc != sourceSsrc_ ||
                            std::abs(int(int16_t(uint16_t(header.seq - maxSeq_)))) > MaxSeqJump)) {
            // Example: with a newest of 500, a packet 1000 arrives and is stored as a stray and
            // dropped; if 1001 then follows from the same SSRC, the buffer is reset and 1001
            // starts the stream afresh. The jump is a signed 16-bit distance, so a wrap past 65535
            // still counts as near.
            if (!haveStray_ || header.ssrc != straySsrc_ || header.seq != uint16_t(straySeq_ + 1)) {
                haveStray_ = true;
                straySsrc_ = header.ssrc;
                straySeq_ = header.seq;
                ++stats_.discarded;
                return;
            }
            haveStray_ = false;
            jitter_.reset();
            // Clearing haveSource_ makes noteReceived rebase all counts on this packet.
            haveSource_ = false;
        }
        sourceSsrc_ = header.ssrc;
        noteReceived(header.seq, header.timestamp);
        ++stats_.rxPackets;
        stats_.rxBytes += payloadSize;
    }
    Frame frames[MaxFramesPerPacket];
    unsigned count = MaxFramesPerPacket;
    const uint64_t timestamp = header.timestamp;
    // The codec splits the payload into at most MaxFramesPerPacket frames, each with its
    // timestamp, outside the lock.
    if (codec_->op->parse(codec_, const_cast<uint8_t*>(payload), payloadSize, &timestamp, &count,
                          frames) != Status::Success)
        return;
    // Only the packet's first frame carries the marker.
    for (unsigned i = 0; i < count; ++i)
        jitter_.put(uint32_t(frames[i].timestamp), static_cast<const uint8_t*>(frames[i].buf),
                    frames[i].size, header.marker && i == 0);
}

void Stream::onRtcp(const uint8_t* data, std::size_t size) {
    RtcpReport report;
    if (parseRtcp(data, size, &report) != Status::Success)
        return; // malformed reports are ignored
    // Arrival is read before taking the lock, so time spent waiting for it is not added to the
    // measured round trip.
    const uint32_t arrival = ntpMiddle(ntpNow());
    std::lock_guard lock(mutex_);
    if (report.isSender) {
        haveSenderReport_ = true;
        senderReportSsrc_ = report.ssrc;
        senderReportNtp_ = ntpMiddle(report.sender.ntp);
        senderReportArrival_ = std::chrono::steady_clock::now();
    }
    // Only a block about our own SSRC describes our stream.
    if (report.hasBlock && report.block.ssrc == sender_.ssrc) {
        stats_.hasPeerReport = true;
        stats_.peerLost = report.block.cumulativeLost;
        stats_.peerJitterMs =
            unsigned(uint64_t(report.block.jitter) * 1000 / std::max(1u, info_.codec.clockRate));
        stats_.peerFractionLost = report.block.fractionLost;
        // Round trip = arrival - LSR - DLSR, in 1/65536 s; a negative one (clock step) is
        // dropped.
        const int32_t roundTrip = int32_t(arrival - report.block.lsr - report.block.dlsr);
        // An LSR of zero means the peer had no sender report of ours to echo.
        if (report.block.lsr != 0 && roundTrip >= 0) {
            stats_.hasRoundTrip = true;
            stats_.roundTripMs = roundTrip * 1000.0 / 65536;
        }
    }
}

StreamStats Stream::stats() const {
    std::lock_guard lock(mutex_);
    StreamStats s = stats_;
    // Packets the transport threw away as foreign are added to the stream's own discard count.
    s.discarded += transport_.counters().foreignDiscarded;
    const JitterBuffer::Stats buffer = jitter_.stats();
    s.bufferDelayMs = buffer.delayMs;
    s.bufferTargetMs = buffer.targetMs;
    return s;
}

} // namespace stack
