// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallSide.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/SdpNegotiator.h"

namespace mediatest {

using namespace stack;

MediaConfig testMediaConfig() {
    MediaConfig c;
    c.ecTailLen = 0;
    c.sndAutoCloseTime = -1;
    return c;
}

CallSide::CallSide(MediaEndpoint& endpoint, uint16_t port) : bridge(testMediaConfig()) {
    RtpTransportConfig t;
    t.port = port;
    t.boundAddress = "127.0.0.1";
    EXPECT_EQ(RtpTransport::create(t, &transport), Status::Success);
    media = std::make_unique<CallMedia>(endpoint, bridge, *transport);
}

CallSide::~CallSide() {
    media.reset();
    bridge.closeSound();
}

void CallSide::connect() {
    ASSERT_GE(media->confSlot(), 0);
    ASSERT_EQ(bridge.connect(media->confSlot(), 0), Status::Success);
    ASSERT_EQ(bridge.connect(0, media->confSlot()), Status::Success);
}

int CallSide::activate(const std::string& answerText) {
    media->init(CallMedia::Role::Caller);
    SdpSession offer, answer;
    if (const int s = media->createLocalSdp(nullptr, &offer); s != Status::Success)
        return s;
    if (const int s = answer.parse(answerText); s != Status::Success)
        return s;
    SdpNegotiator negotiator;
    negotiator.sendLocalOffer(offer);
    negotiator.receiveRemoteAnswer(answer);
    if (const int s = negotiator.negotiate(); s != Status::Success)
        return s;
    return media->update(*negotiator.activeLocal(), *negotiator.activeRemote());
}

void CallFixture::SetUp() {
    devices.prepare = [this](CaptureSoundDevice& d) { created.push_back(&d); };
    ASSERT_EQ(endpoint.init(testMediaConfig()), Status::Success);
}

std::string answerFrom(uint16_t port, unsigned pt, const std::string& rtpmap) {
    const std::string p = std::to_string(pt);
    return "v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
           "m=audio " +
           std::to_string(port) + " RTP/AVP " + p + "\r\na=rtpmap:" + p + " " + rtpmap +
           "\r\na=sendrecv\r\n";
}

} // namespace mediatest
