// SPDX-License-Identifier: GPL-3.0-or-later
// Our offer on the wire, and offer/answer in both roles.
#include "ErrorTitles.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/LocalSdp.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/SdpNegotiator.h"

#include <gtest/gtest.h>

using namespace stack;
using namespace std::string_literals;

namespace {

// Each test starts with an initialized endpoint whose priorities put G729 above PCMA above PCMU.
// This makes our offer list 18 8 0.
class SdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success);
        CodecManager& m = *endpoint.codecManager();
        m.setCodecPriority("G729/8000/1", 133);
        m.setCodecPriority("PCMA/8000/1", 132);
        m.setCodecPriority("PCMU/8000/1", 131);
    }
    SdpSession ours(uint64_t version = 3900000000ull) {
        SdpSession sdp;
        EXPECT_EQ(createLocalSdp(*endpoint.codecManager(),
                                 LocalSdpParams{"192.0.2.10", 4000, 3900000000ull, version}, &sdp),
                  Status::Success);
        return sdp;
    }
    // A failed parse is reported but still returns the partly filled session.
    static SdpSession parsed(const std::string& text) {
        SdpSession sdp;
        EXPECT_EQ(sdp.parse(text), Status::Success) << text;
        return sdp;
    }
    MediaEndpoint endpoint;
};

TEST_F(SdpTest, OfferOnTheWire) {
    // Telephone-event 96 follows the codecs. The a=rtcp line carries port 4000 + 1.
    EXPECT_EQ(ours().toString(), "v=0\r\n"
                                 "o=- 3900000000 3900000000 IN IP4 192.0.2.10\r\n"
                                 "s=pjmedia\r\n"
                                 "c=IN IP4 192.0.2.10\r\n"
                                 "t=0 0\r\n"
                                 "a=X-nat:0\r\n"
                                 "m=audio 4000 RTP/AVP 18 8 0 96\r\n"
                                 "a=rtcp:4001 IN IP4 192.0.2.10\r\n"
                                 "a=rtpmap:18 G729/8000\r\n"
                                 "a=fmtp:18 annexb=no\r\n"
                                 "a=rtpmap:8 PCMA/8000\r\n"
                                 "a=rtpmap:0 PCMU/8000\r\n"
                                 "a=sendrecv\r\n"
                                 "a=rtpmap:96 telephone-event/8000\r\n"
                                 "a=fmtp:96 0-15\r\n");
    // A disabled codec is not offered; the text reads back to the same description.
    endpoint.codecManager()->setCodecPriority("PCMU", 0);
    // With PCMU at priority 0, payload 0 leaves the offer. Printing the parsed text gives the same
    // text again.
    const SdpSession offer = ours(3900000001ull);
    const SdpSession back = parsed(offer.toString());
    EXPECT_EQ(back.toString(), offer.toString());
    EXPECT_EQ(back.sessionVersion, 3900000001ull);
    EXPECT_EQ(back.audio()->payloads, (std::vector<std::string>{"18", "8", "96"}));
    EXPECT_EQ(back.audio()->rtcpPort(), 4001);
}

TEST_F(SdpTest, ParseRefusesWhatIsNotSdp) {
    // A minimal valid session header. Each bad input below breaks one thing: it is empty or not
    // SDP, has version 1, has a port that isn't a number or is over 65535, lacks the last line
    // end, holds a non-ASCII byte or a NUL (kept by the s literal), or has an uppercase type
    // letter.
    const std::string head = "v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=-\r\nt=0 0\r\n";
    SdpSession sdp;
    for (const std::string& bad :
         {std::string(), std::string("hello"), "v=1\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=-\r\nt=0 0\r\n"s,
          head + "m=audio x RTP/AVP 0\r\n", head + "m=audio 99999 RTP/AVP 0\r\n",
          head + "m=audio 4000 RTP/AVP 0",        // unterminated
          head + "s=caf\xc3\xa9\r\n",             // not ASCII
          head + "m=audio 4000\0 RTP/AVP 0\r\n"s, // a NUL inside
          head + "M=audio 4000 RTP/AVP 0\r\n"})
        EXPECT_EQ(sdp.parse(bad), Status::InvalidArgument) << bad;
    // Bare LF line ends are read like CRLF.
    ASSERT_EQ(sdp.parse("v=0\no=- 1 2 IN IP4 1.2.3.4\ns=-\nc=IN IP4 1.2.3.4\nt=0 0\n"
                        "m=audio 4000 RTP/AVP 8\n"),
              Status::Success);
    // The version is the third field of the o= line, here 2.
    EXPECT_EQ(sdp.sessionVersion, 2u);
    EXPECT_EQ(sdp.audio()->port, 4000);
}

std::string peer(const std::string& media, const std::string& connection = "IN IP4 198.51.100.7") {
    return "v=0\r\no=peer 1 1 IN IP4 198.51.100.7\r\ns=-\r\nc=" + connection + "\r\nt=0 0\r\n" +
           media;
}

// The expected payloads, direction and port are those of our answer, not of the offer.
struct AnswerCase {
    const char* name;
    std::string offer;
    int status;
    std::vector<std::string> payloads; // in our answer
    MediaDirection direction;
    uint16_t port;
};

TEST_F(SdpTest, AnswererKeepsTheOffersOrderOfCommonCodecs) {
    // Our answer follows the offer's order among the codecs we both have (0 8 18, not our 18 8 0).
    // Payload 3 matches nothing of ours. Dynamic 97 matches G729 by its rtpmap name and keeps the
    // number 97. Their sendonly or recvonly is mirrored. Port 0 gets an inactive answer on port 0.
    // Telephone-event alone doesn't count as a common codec. An IPv6-only connection fails. An
    // offer without audio gives NotFound.
    const AnswerCase cases[] = {
        {"their order",
         peer("m=audio 5000 RTP/AVP 0 8 18 101\r\na=rtpmap:101 telephone-event/8000\r\n"),
         Status::Success,
         {"0", "8", "18", "101"},
         MediaDirection::SendRecv,
         4000},
        {"static without rtpmap",
         peer("m=audio 5000 RTP/AVP 3 8\r\n"),
         Status::Success,
         {"8"},
         MediaDirection::SendRecv,
         4000},
        {"dynamic by name",
         peer("m=audio 5000 RTP/AVP 97 0\r\na=rtpmap:97 G729/8000\r\n"),
         Status::Success,
         {"97", "0"},
         MediaDirection::SendRecv,
         4000},
        {"they send only",
         peer("m=audio 5000 RTP/AVP 18\r\na=sendonly\r\n"),
         Status::Success,
         {"18"},
         MediaDirection::RecvOnly,
         4000},
        {"they receive only",
         peer("m=audio 5000 RTP/AVP 18\r\na=recvonly\r\n"),
         Status::Success,
         {"18"},
         MediaDirection::SendOnly,
         4000},
        {"session-level inactive",
         peer("a=inactive\r\nm=audio 5000 RTP/AVP 18\r\n"),
         Status::Success,
         {"18"},
         MediaDirection::Inactive,
         4000},
        {"stream declined",
         peer("m=audio 0 RTP/AVP 0\r\n"),
         Status::Success,
         {"0"},
         MediaDirection::Inactive,
         0},
        {"no common codec",
         peer("m=audio 5000 RTP/AVP 3 96\r\na=rtpmap:96 telephone-event/8000\r\n"),
         Status::SdpNegotiationFailed,
         {},
         MediaDirection::Inactive,
         0},
        {"ipv6 only",
         peer("m=audio 5000 RTP/AVP 0\r\n", "IN IP6 2001:db8::1"),
         Status::SdpNegotiationFailed,
         {},
         MediaDirection::Inactive,
         0},
        {"no audio",
         peer("m=video 5002 RTP/AVP 31\r\n"),
         Status::NotFound,
         {},
         MediaDirection::Inactive,
         0},
    };
    for (const AnswerCase& c : cases) {
        // Collects the errors reported while negotiating. Only SdpNegotiationFailed is expected to
        // report exactly one error title.
        ErrorRecorder errors;
        SdpNegotiator neg;
        // An offer from them is paired with our local SDP; negotiate() then builds the answer.
        ASSERT_EQ(neg.receiveRemoteOffer(ours(), parsed(c.offer)), Status::Success) << c.name;
        EXPECT_EQ(neg.negotiate(), c.status) << c.name;
        if (c.status != Status::Success) {
            // A failed first negotiation goes back to Null with no active local session.
            EXPECT_EQ(neg.state(), SdpNegotiator::State::Null) << c.name;
            EXPECT_EQ(neg.activeLocal(), nullptr);
            if (c.status == Status::SdpNegotiationFailed) {
                EXPECT_EQ(mediatest::errorTitles(errors),
                          std::vector<std::string>{"SDP negotiation has failed"});
            }
            continue;
        }
        EXPECT_EQ(neg.state(), SdpNegotiator::State::Done);
        // The answer is read back from its text, so the checks cover what goes on the wire.
        const SdpSession answer = parsed(neg.activeLocal()->toString());
        EXPECT_EQ(answer.audio()->payloads, c.payloads) << c.name;
        EXPECT_EQ(answer.directionOf(*answer.audio()), c.direction) << c.name;
        EXPECT_EQ(answer.audio()->port, c.port) << c.name;
        // The active remote session keeps the offer's port as it was given.
        EXPECT_EQ(neg.activeRemote()->audio()->port, parsed(c.offer).audio()->port);
    }
}

TEST_F(SdpTest, OffererTakesTheAnswersFirstOfferedCodec) {
    struct Case {
        const char* name;
        std::string answer;
        int status;
        std::vector<std::string> payloads;
        MediaDirection direction;
    };
    // From their answer 8 18 96 we take their first codec that we offered (8), plus
    // telephone-event 96. Unknown 3 is skipped, so 0 is taken. Their recvonly makes us sendonly.
    // On port 0 our offer stays whole but goes inactive. An answer holding only 3 fails.
    const Case cases[] = {
        {"first codec",
         peer("m=audio 6000 RTP/AVP 8 18 96\r\na=rtpmap:96 telephone-event/8000\r\n"),
         Status::Success,
         {"8", "96"},
         MediaDirection::SendRecv},
        {"unknown first",
         peer("m=audio 6000 RTP/AVP 3 0\r\n"),
         Status::Success,
         {"0"},
         MediaDirection::SendRecv},
        {"held by them",
         peer("m=audio 6000 RTP/AVP 18\r\na=recvonly\r\n"),
         Status::Success,
         {"18"},
         MediaDirection::SendOnly},
        {"rejected stream",
         peer("m=audio 0 RTP/AVP 18\r\n"),
         Status::Success,
         {"18", "8", "0", "96"},
         MediaDirection::Inactive},
        {"nothing we offered",
         peer("m=audio 6000 RTP/AVP 3\r\n"),
         Status::SdpNegotiationFailed,
         {},
         MediaDirection::Inactive},
    };
    for (const Case& c : cases) {
        SdpNegotiator neg;
        ASSERT_EQ(neg.sendLocalOffer(ours()), Status::Success);
        // Before an answer arrives, negotiate() is refused.
        EXPECT_EQ(neg.negotiate(), Status::InvalidOperation); // no answer yet
        ASSERT_EQ(neg.receiveRemoteAnswer(parsed(c.answer)), Status::Success);
        // Once an answer arrives, the state waits for negotiate().
        EXPECT_EQ(neg.state(), SdpNegotiator::State::WaitNego);
        EXPECT_EQ(neg.negotiate(), c.status) << c.name;
        if (c.status != Status::Success)
            continue;
        const SdpSession& local = *neg.activeLocal();
        EXPECT_EQ(local.audio()->payloads, c.payloads) << c.name;
        EXPECT_EQ(local.directionOf(*local.audio()), c.direction) << c.name;
    }
}

TEST_F(SdpTest, AFailedReofferKeepsTheActiveExchange) {
    SdpNegotiator neg;
    ASSERT_EQ(neg.receiveRemoteOffer(ours(), parsed(peer("m=audio 5000 RTP/AVP 8\r\n"))),
              Status::Success);
    ASSERT_EQ(neg.negotiate(), Status::Success);
    ASSERT_EQ(neg.receiveRemoteOffer(ours(), parsed(peer("m=audio 5002 RTP/AVP 3\r\n"))),
              Status::Success);
    // The failed re-offer leaves the state Done, and the remote port is still 5000 from the first
    // exchange.
    EXPECT_EQ(neg.negotiate(), Status::SdpNegotiationFailed);
    EXPECT_EQ(neg.state(), SdpNegotiator::State::Done);
    EXPECT_EQ(neg.activeRemote()->audio()->port, 5000);
    // With no offer of ours pending, an answer is refused.
    EXPECT_EQ(neg.receiveRemoteAnswer(ours()), Status::InvalidOperation);
    ASSERT_EQ(neg.sendLocalOffer(ours()), Status::Success);
    // Cancelling our pending offer goes back to Done, with the earlier exchange still active.
    neg.cancelOffer();
    EXPECT_EQ(neg.state(), SdpNegotiator::State::Done);
}

} // namespace
