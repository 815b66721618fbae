// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/LocalSdp.h"

#include "VuDOZAD/Stack/media/CodecManager.h"

#include <chrono>

namespace stack {

// Converts the wall clock to NTP seconds by adding the 2,208,988,800 seconds between 1900 and the
// Unix epoch. For example, a Unix time of 1,000,000,000 gives 3,208,988,800.
uint64_t ntpSeconds() {
    constexpr uint64_t UnixToNtp = 2208988800ull;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + UnixToNtp;
}

// Builds the description in a local session and assigns it to `out` only after it is complete, so
// on any error status `*out` is left as it was. A null `out` or an empty address fails at once.
int createLocalSdp(const CodecManager& codecs, const LocalSdpParams& params, SdpSession* out) {
    if (!out || params.address.empty())
        return Status::InvalidArgument;
    SdpSession sdp;
    sdp.originUser = "-";
    sdp.sessionId = params.sessionId;
    sdp.sessionVersion = params.version;
    sdp.originAddress = params.address;
    sdp.name = "pjmedia"; // what peers of this system have always seen
    sdp.address = params.address;
    sdp.addressType = "IP4";
    sdp.attributes.push_back(SdpAttribute{"X-nat", "0"});

    SdpMedia audio;
    audio.port = params.rtpPort;
    audio.attributes.push_back(
        SdpAttribute{"rtcp", std::to_string(params.rtpPort + 1) + " IN IP4 " + params.address});
    bool any = false;
    // Formats follow the order that codecs() returns. An entry with priority 0 is skipped, and so
    // is one whose default parameters cannot be read.
    for (const CodecManager::Entry& entry : codecs.codecs()) {
        if (entry.priority == 0)
            continue;
        CodecParam param;
        if (codecs.defaultParam(entry.info, &param) != Status::Success)
            continue;
        SdpFormat format{entry.info.pt, entry.info.encodingName, entry.info.clockRate,
                         entry.info.channelCount, ""};
        // Decoder fmtp pairs are joined with ";". For example, the pairs a=1 and b=2 give
        // "a=1;b=2", and with no pairs the fmtp stays empty.
        for (const FormatParam& fp : param.setting.decFmtp) {
            if (!format.fmtp.empty())
                format.fmtp += ";";
            format.fmtp += fp.name + "=" + fp.value;
        }
        audio.addFormat(format);
        any = true;
    }
    // Telephone-event alone does not make a usable offer, so it is added only after at least one
    // real codec.
    if (!any)
        return Status::NotFound;
    audio.setDirection(MediaDirection::SendRecv);
    audio.addFormat(SdpFormat{TelephoneEventPt, "telephone-event", 8000, 1, "0-15"});
    sdp.media.push_back(std::move(audio));
    *out = std::move(sdp);
    return Status::Success;
}

} // namespace stack
