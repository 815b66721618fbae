// SPDX-License-Identifier: GPL-3.0-or-later
// One call's audio stream, a bridge port: the bridge's frames are encoded and sent as RTP,
// received RTP goes through the jitter buffer to the decoder (or loss concealment), and RTCP
// reports go both ways. Received packets arrive on the transport's thread; frames are taken
// and given on the audio thread; create, stats and destruction on the stack thread.
#pragma once

#include "VuDOZAD/Stack/media/Codec.h"
#include "VuDOZAD/Stack/media/JitterBuffer.h"
#include "VuDOZAD/Stack/media/MediaPort.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/media/SdpSession.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace stack {

class CodecManager;
struct RtcpReportBlock;

// What a call keeps across re-creations of its stream: the RTP identity and position.
struct RtpSenderState {
    bool valid = false;
    uint32_t ssrc = 0;
    uint16_t seq = 0;
    uint32_t timestamp = 0;
};

struct StreamInfo {
    CodecInfo codec;
    unsigned rtpPt = 0;    // the negotiated payload type on the wire
    CodecParam param;      // the codec's parameters, VAD as the configuration allows
    unsigned ptimeMs = 20; // per packet
    sockaddr_in remoteRtp{};
    sockaddr_in remoteRtcp{};
    MediaDirection direction = MediaDirection::SendRecv;
    unsigned bridgeSamplesPerFrame = 160;
    JitterBuffer::Config jitter;
    std::string cname;
};

struct StreamStats {
    uint64_t txPackets = 0, txBytes = 0;
    uint64_t rxPackets = 0, rxBytes = 0;
    int64_t lost = 0;       // received side, from the sequence numbers
    uint64_t discarded = 0; // malformed, foreign payload type, foreign source, stray
    unsigned jitterMs = 0;  // received side, RFC 3550 inter-arrival jitter
    unsigned bufferDelayMs = 0;
    unsigned bufferTargetMs = 0; // the delay the receive buffer steers to for the jitter seen
    uint64_t concealed = 0;      // frames made up for missing ones
    bool hasPeerReport = false;
    int32_t peerLost = 0; // what the peer's RTCP says about our stream
    unsigned peerJitterMs = 0;
    uint8_t peerFractionLost = 0; // of our packets in its last interval, in 1/256
    bool hasRoundTrip = false;    // a peer report echoed one of our sender reports
    double roundTripMs = 0;       // from the last such report (RFC 3550 6.4.1)
};

class Stream : public MediaPort {
public:
    static constexpr unsigned VadHoldOffMs = 600;
    static constexpr unsigned RtcpIntervalMs = 5000;

    static int create(CodecManager& codecs, RtpTransport& transport, const StreamInfo& info,
                      RtpSenderState& sender, std::unique_ptr<Stream>* out);
    ~Stream() override; // detaches from the transport; the sender state is kept for the call

    StreamStats stats() const;
    const StreamInfo& info() const { return info_; }

    unsigned clockRate() const override { return info_.codec.clockRate; }
    unsigned samplesPerFrame() const override { return info_.bridgeSamplesPerFrame; }
    bool getFrame(int16_t* samples) override;
    void putFrame(const int16_t* samples) override;

private:
    Stream(CodecManager& codecs, RtpTransport& transport, const StreamInfo& info,
           RtpSenderState& sender);
    void onRtp(const uint8_t* data, std::size_t size);
    void onRtcp(const uint8_t* data, std::size_t size);
    void sendPacket(const int16_t* pcm, std::size_t samples);
    void maybeSendRtcp();
    void noteReceived(uint16_t seq, uint32_t timestamp);
    void fillReportBlock(RtcpReportBlock& block); // caller holds mutex_

    CodecManager& codecs_;
    RtpTransport& transport_;
    StreamInfo info_;
    RtpSenderState& sender_;
    Codec* codec_ = nullptr;
    unsigned frameSamples_; // one codec frame
    unsigned packetSamples_;
    JitterBuffer jitter_;

    // Audio thread: sending.
    std::vector<int16_t> pending_;
    std::vector<uint8_t> packet_;
    bool marker_ = true;
    bool vadHeldOff_ = false;
    uint64_t samplesSent_ = 0; // since the stream began, for VAD hold-off and RTCP
    uint64_t nextRtcp_ = 0;
    // Audio thread: receiving.
    std::vector<uint8_t> frameBytes_;
    std::vector<int16_t> decoded_;

    mutable std::mutex mutex_; // statistics and receive state
    StreamStats stats_;
    bool haveSource_ = false;
    uint32_t sourceSsrc_ = 0;
    uint16_t maxSeq_ = 0;
    uint32_t cycles_ = 0;
    int64_t baseSeq_ = 0; // extended: below zero when an early packet came after the first
    // The last packet that fell far from the sequence or came from another source: the stream
    // restarts when the next packet follows it.
    bool haveStray_ = false;
    uint32_t straySsrc_ = 0;
    uint16_t straySeq_ = 0;
    uint64_t received_ = 0;
    double jitter_ts_ = 0;
    int64_t lastTransit_ = 0;
    bool haveTransit_ = false;
    // The previous report's counts, for the fraction lost over one interval (RFC 3550 A.3).
    int64_t expectedPrior_ = 0;
    uint64_t receivedPrior_ = 0;
    // The peer's last sender report: its NTP time's middle 32 bits and when it came.
    bool haveSenderReport_ = false;
    uint32_t senderReportSsrc_ = 0;
    uint32_t senderReportNtp_ = 0;
    std::chrono::steady_clock::time_point senderReportArrival_;
};

} // namespace stack
