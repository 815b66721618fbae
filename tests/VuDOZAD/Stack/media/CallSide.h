// SPDX-License-Identifier: GPL-3.0-or-later
// One side of a test call: its own bridge with a capture device, an RTP transport on
// loopback and a media channel; and the helpers that bring it up against a peer's answer.
#pragma once

#include "CaptureSoundDevice.h"
#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/Stack/media/CallMedia.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mediatest {

// Bridge settings for tests: no echo canceller, the device kept open.
stack::MediaConfig testMediaConfig();

struct CallSide {
    CallSide(stack::MediaEndpoint& endpoint, uint16_t port);
    ~CallSide();
    // Connects the call's slot and the device both ways (opens the device).
    void connect();
    // Offers our codecs to a peer that answers `answer` (an SDP text), then makes the stream.
    int activate(const std::string& answer);

    stack::Conference bridge;
    std::unique_ptr<stack::RtpTransport> transport;
    std::unique_ptr<stack::CallMedia> media;
};

// A media endpoint and capture devices for call tests; `created` lists the devices made.
class CallFixture : public ::testing::Test {
protected:
    void SetUp() override;
    CaptureDeviceFactory devices;
    platform::ScopedShared<stack::SoundDeviceFactory> useDevices{devices};
    std::vector<CaptureSoundDevice*> created;
    stack::MediaEndpoint endpoint;
};

// A plain SDP answer from 127.0.0.1 with one codec on `port`.
std::string answerFrom(uint16_t port, unsigned pt, const std::string& rtpmap);

} // namespace mediatest
