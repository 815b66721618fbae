// SPDX-License-Identifier: GPL-3.0-or-later
// Our RTP against real peers' media: SIPp's RTP echo, and the capture files shipped with SIPp.
#include "CallSide.h"
#include "Platform/Foundation/Shared.h"
#include "Signal.h"
#include "UdpTestSocket.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "support/PeerProcess.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <thread>

using namespace stack;
using namespace std::chrono_literals;
using mediatest::CallSide;

namespace {

const QString SippShare = "/usr/share/sip-tester/";

// The RTP payloads (UDP data) of an Ethernet/IPv4 capture file.
std::vector<std::vector<uint8_t>> rtpOfPcap(const QString& path) {
    QFile file(path);
    std::vector<std::vector<uint8_t>> packets;
    if (!file.open(QIODevice::ReadOnly))
        return packets;
    const QByteArray d = file.readAll();
    auto u32 = [&](qsizetype at) {
        return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 |
               quint32(uchar(d[at + 2])) << 16 | quint32(uchar(d[at + 3])) << 24;
    };
    qsizetype at = 24;
    while (at + 16 <= d.size()) {
        const quint32 length = u32(at + 8);
        at += 16;
        if (at + length > quint32(d.size()))
            break;
        const qsizetype ip = at + 14;
        const qsizetype udp = ip + (uchar(d[ip]) & 0x0F) * 4;
        const qsizetype payload = udp + 8;
        if (payload < at + qsizetype(length))
            packets.emplace_back(d.begin() + payload, d.begin() + at + length);
        at += length;
    }
    return packets;
}

using PeerMediaTest = mediatest::CallFixture;

// SIPp returns our packets as they are: what we decode is what we sent.
TEST_F(PeerMediaTest, SippEchoReturnsOurG729AndPcma) {
    const quint16 mediaPort = freePortRun(QHostAddress::LocalHost, 4); // RTP, RTCP, video's two
    const quint16 sipPort = freePort(QHostAddress::LocalHost, Transport::Udp);
    PeerProcess sipp("sipp", {"-sn", "uas", "-rtp_echo", "-mp", QString::number(mediaPort), "-p",
                              QString::number(sipPort), "-i", "127.0.0.1", "-nostdin"});
    ASSERT_TRUE(sipp.start());
    ASSERT_TRUE(sipp.waitForListening(QHostAddress::LocalHost, mediaPort, Transport::Udp));
    struct Case {
        unsigned pt;
        const char* rtpmap;
    };
    for (const Case c : {Case{18, "G729/8000"}, {8, "PCMA/8000"}}) {
        CallSide side(endpoint, mediatest::freePortRun(2));
        ASSERT_EQ(side.activate(mediatest::answerFrom(mediaPort, c.pt, c.rtpmap)), Status::Success);
        created.clear();
        side.connect();
        created[0]->feed(mediatest::sine(440, 6000, 8000 * 3));
        // A second of the 3 s tone back as the tone, wherever it sits in what played: a loaded
        // machine plays gaps where the device ran ahead of the echo, and the receive buffer
        // sheds what piled up after them.
        const int wanted = 50;
        const auto toneBlocks = [&] {
            const std::vector<int16_t> played = created[0]->played();
            return mediatest::toneBlocks(played.data(), played.size(), 440);
        };
        waitUntil([&] { return toneBlocks() >= wanted; }, 15000);
        EXPECT_GE(toneBlocks(), wanted) << c.rtpmap;
        const StreamStats stats = side.media->stats();
        EXPECT_GT(stats.rxPackets, 20u) << c.rtpmap;
        EXPECT_EQ(stats.lost, 0) << c.rtpmap;
        side.media->deinit();
    }
    sipp.stop();
}

TEST_F(PeerMediaTest, CapturedPcmaPlaysAndTelephoneEventsAreIgnored) {
    const auto pcma = rtpOfPcap(SippShare + "g711a.pcap");
    ASSERT_GT(pcma.size(), 200u);
    const auto events = rtpOfPcap(SippShare + "dtmf_2833_1.pcap");
    ASSERT_FALSE(events.empty());

    CallSide side(endpoint, mediatest::freePortRun(2));
    mediatest::UdpTestSocket peer;
    ASSERT_EQ(side.activate(mediatest::answerFrom(peer.port(), 8, "PCMA/8000")), Status::Success);
    created.clear();
    side.connect();
    for (const auto& e : events)
        peer.sendTo(side.transport->rtpPort(), e);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(side.media->stats().rxPackets, 0u);
    EXPECT_EQ(mediatest::rms(created[0]->played().data(), int(created[0]->playedCount())), 0);

    // 1.5 s of the capture at its own pace (30 ms packets).
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < 50; ++i) {
        peer.sendTo(side.transport->rtpPort(), pcma[i]);
        std::this_thread::sleep_until(start + i * 30ms);
    }
    waitUntil(
        [&] {
            const auto played = created[0]->played();
            return side.media->stats().rxPackets >= 50u &&
                   mediatest::rms(played.data(), int(played.size())) > 100;
        },
        10000);
    const auto played = created[0]->played();
    EXPECT_EQ(side.media->stats().rxPackets, 50u);
    EXPECT_GT(mediatest::rms(played.data(), int(played.size())), 100);
}

} // namespace
