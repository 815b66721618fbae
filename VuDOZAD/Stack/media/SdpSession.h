// SPDX-License-Identifier: GPL-3.0-or-later
// A session description: parsed from and printed to text with libosip2, read and edited
// through the fields below. A value type, used on the stack thread.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stack {

enum class MediaDirection { SendRecv, SendOnly, RecvOnly, Inactive };
const char* directionName(MediaDirection direction); // "sendrecv"
// The direction an answerer takes to an offer (RFC 3264): sendonly <-> recvonly.
MediaDirection reverse(MediaDirection direction);

struct SdpAttribute {
    std::string field;
    std::string value; // empty for a flag ("sendrecv")
};

struct SdpFormat {
    unsigned pt = 0;
    std::string encodingName;
    unsigned clockRate = 8000;
    unsigned channelCount = 1;
    std::string fmtp; // the a=fmtp value after the payload type
};

struct SdpMedia {
    std::string type = "audio";
    uint16_t port = 0;
    std::string proto = "RTP/AVP";
    std::vector<std::string> payloads; // the m= line's formats, in order
    std::string address;               // media-level c=, empty when absent
    std::string addressType;           // "IP4", "IP6"
    std::vector<SdpAttribute> attributes;

    std::vector<SdpFormat> formats() const; // payloads with their rtpmap and fmtp
    std::optional<MediaDirection> direction() const;
    int rtcpPort() const;                                  // a=rtcp port, -1 when absent
    unsigned ptime() const;                                // 0 when absent
    std::string attribute(const std::string& field) const; // first value, empty when absent

    // Appends the payload type, its rtpmap and (when given) its fmtp.
    void addFormat(const SdpFormat& format);
    void setDirection(MediaDirection direction);
};

struct SdpSession {
    std::string originUser = "-";
    uint64_t sessionId = 0;
    uint64_t sessionVersion = 0;
    std::string originAddress;
    std::string name = "-";
    std::string address; // session-level c=
    std::string addressType = "IP4";
    std::vector<SdpAttribute> attributes;
    std::vector<SdpMedia> media;

    // InvalidArgument when the text is not a session description.
    int parse(const std::string& text);
    std::string toString() const;

    const SdpMedia* audio() const; // the first audio stream, null when none
    SdpMedia* audio();
    // The stream's connection address (its own, else the session's) and its type.
    std::string connectionAddress(const SdpMedia& m) const;
    std::string connectionType(const SdpMedia& m) const;
    MediaDirection directionOf(const SdpMedia& m) const; // media, else session, else sendrecv
};

} // namespace stack
