// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/SdpNegotiator.h"
#include "VuDOZAD/Stack/base/Status.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"

#include <strings.h>

namespace stack {
namespace {

// Matched case-insensitively by isEvent.
constexpr const char* TelephoneEvent = "telephone-event";

// strcasecmp ignores ASCII case, so "PCMU" and "pcmu" are equal.
bool sameName(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Static types match by number, dynamic ones by name and clock.
bool sameCodec(const SdpFormat& a, const SdpFormat& b) {
    // Examples: pt 0 vs pt 8 never match. 96 and 101, both telephone-event/8000, match by name and
    // clock. When only one side is static, names are compared; staticFormat gives a name to 0, 8
    // and 18. Channel count and fmtp are never compared.
    if (a.pt < 96 && b.pt < 96)
        return a.pt == b.pt;
    return sameName(a.encodingName, b.encodingName) && a.clockRate == b.clockRate;
}

// Returns the first match in `in` order, as a pointer into that vector, valid while the vector
// lives and is unchanged.
const SdpFormat* findCodec(const std::vector<SdpFormat>& in, const SdpFormat& f) {
    for (const SdpFormat& candidate : in) {
        if (sameCodec(candidate, f))
            return &candidate;
    }
    return nullptr;
}

bool isEvent(const SdpFormat& f) {
    return sameName(f.encodingName, TelephoneEvent);
}

// The stream's formats rebuilt: the same m= line with only `formats`, direction kept.
SdpMedia withFormats(const SdpMedia& base, const std::vector<SdpFormat>& formats,
                     MediaDirection direction) {
    // Keeps base's port, address, proto and other attributes such as ptime. Drops all payloads,
    // every rtpmap and fmtp, and every direction attribute. Field names are compared
    // case-sensitively.
    SdpMedia m = base;
    m.payloads.clear();
    std::erase_if(m.attributes, [](const SdpAttribute& a) {
        return a.field == "rtpmap" || a.field == "fmtp" || a.field == "sendrecv" ||
               a.field == "sendonly" || a.field == "recvonly" || a.field == "inactive";
    });
    // Codecs are added first, then the direction, then telephone-event entries. Events therefore
    // always follow the codecs in the m= line, whatever order `formats` had.
    for (const SdpFormat& f : formats) {
        if (!isEvent(f))
            m.addFormat(f);
    }
    m.setDirection(direction);
    for (const SdpFormat& f : formats) {
        if (isEvent(f))
            m.addFormat(f);
    }
    return m;
}

// Only SdpNegotiationFailed is reported. NotFound and other statuses are returned silently.
int fail(int status) {
    if (status == Status::SdpNegotiationFailed)
        reportError("SdpNegotiator", "SDP negotiation has failed", status);
    return status;
}

} // namespace

// Refused offers leave the state and the stored descriptions unchanged.
int SdpNegotiator::sendLocalOffer(const SdpSession& offer) {
    if (state_ != State::Null && state_ != State::Done)
        return Status::InvalidOperation;
    if (!offer.audio())
        return Status::InvalidArgument;
    local_ = offer;
    state_ = State::LocalOffer;
    return Status::Success;
}

int SdpNegotiator::receiveRemoteAnswer(const SdpSession& answer) {
    if (state_ != State::LocalOffer)
        return Status::InvalidOperation;
    // Stored unchecked. Its content is only examined in negotiate().
    remote_ = answer;
    state_ = State::WaitNego;
    return Status::Success;
}

int SdpNegotiator::receiveRemoteOffer(const SdpSession& local, const SdpSession& offer) {
    if (state_ != State::Null && state_ != State::Done)
        return Status::InvalidOperation;
    // A local description without audio is refused, which lets answerOffer dereference
    // local_.audio().
    if (!local.audio())
        return Status::InvalidArgument;
    local_ = local;
    remote_ = offer;
    state_ = State::RemoteOffer;
    return Status::Success;
}

void SdpNegotiator::cancelOffer() {
    // Done stays Done. Otherwise the state returns to Done if an exchange ever completed, else to
    // Null.
    if (state_ != State::Done)
        state_ = activeLocal_ ? State::Done : State::Null;
}

int SdpNegotiator::negotiate() {
    int status = Status::InvalidOperation;
    // Any state other than RemoteOffer or WaitNego returns InvalidOperation with no state change
    // and no report.
    if (state_ == State::RemoteOffer)
        status = answerOffer();
    else if (state_ == State::WaitNego)
        status = acceptAnswer();
    else
        return status;
    // On failure, activeLocal_ and activeRemote_ are untouched, because answerOffer and
    // acceptAnswer set them only on success. The state goes to Done if they exist, else to Null.
    state_ = status == Status::Success || activeLocal_ ? State::Done : State::Null;
    return status == Status::Success ? status : fail(status);
}

int SdpNegotiator::answerOffer() {
    const SdpMedia* ours = local_.audio();
    if (!remote_.audio())
        return Status::NotFound;
    // Session-level fields come from local_. The media list is rebuilt with one entry per offered
    // m= line, in the offer's order.
    SdpSession answer = local_;
    answer.media.clear();
    bool audioDone = false;
    for (const SdpMedia& theirs : remote_.media) {
        if (theirs.type != "audio" || audioDone) {
            // Anything else (or a second audio stream) is declined with port 0.
            SdpMedia declined;
            // Keeps only type, proto and payload numbers. No attributes or address are copied.
            declined.type = theirs.type;
            declined.proto = theirs.proto;
            declined.payloads = theirs.payloads;
            answer.media.push_back(declined);
            continue;
        }
        audioDone = true;
        // An offered audio stream with port 0 is answered with port 0 and inactive, listing the
        // offered formats.
        if (theirs.port == 0) {
            answer.media.push_back(withFormats(*ours, theirs.formats(), MediaDirection::Inactive));
            answer.media.back().port = 0;
            continue;
        }
        // connectionType takes the media c= type, else the session one. Anything but "IP4",
        // including an empty type, fails.
        if (remote_.connectionType(theirs) != "IP4")
            return Status::SdpNegotiationFailed;
        const std::vector<SdpFormat> ourFormats = ours->formats();
        std::vector<SdpFormat> common;
        bool haveCodec = false;
        // Keeps the offer's order. Example: offer 96 opus/48000, 0, 101 telephone-event/8000; we
        // have 0 and 100 telephone-event/8000. common becomes 0 PCMU and then 101 telephone-event
        // with our fmtp.
        for (const SdpFormat& offered : theirs.formats()) {
            const SdpFormat* match = findCodec(ourFormats, offered);
            if (!match)
                continue;
            SdpFormat f = *match;
            f.pt = offered.pt; // answer with the offer's numbers
            common.push_back(f);
            // Only a real codec sets haveCodec, so a shared telephone-event alone fails the
            // negotiation.
            haveCodec = haveCodec || !isEvent(f);
        }
        if (!haveCodec)
            return Status::SdpNegotiationFailed;
        // Their direction is turned to our viewpoint: a sendonly offer gives wanted == RecvOnly.
        const MediaDirection wanted = reverse(remote_.directionOf(theirs));
        const MediaDirection mine = local_.directionOf(*ours);
        // Both must agree to send in a direction for it to be used.
        const bool send =
            (wanted == MediaDirection::SendRecv || wanted == MediaDirection::SendOnly) &&
            (mine == MediaDirection::SendRecv || mine == MediaDirection::SendOnly);
        const bool receive =
            (wanted == MediaDirection::SendRecv || wanted == MediaDirection::RecvOnly) &&
            (mine == MediaDirection::SendRecv || mine == MediaDirection::RecvOnly);
        // Example: they offer recvonly, so wanted is SendOnly, and mine is sendrecv. Then send is
        // true and receive false, giving SendOnly.
        const MediaDirection direction = send && receive ? MediaDirection::SendRecv
                                         : send          ? MediaDirection::SendOnly
                                         : receive       ? MediaDirection::RecvOnly
                                                         : MediaDirection::Inactive;
        answer.media.push_back(withFormats(*ours, common, direction));
    }
    // Every non-audio line is declined, so success here means one audio stream was handled.
    activeLocal_ = answer;
    activeRemote_ = remote_;
    return Status::Success;
}

int SdpNegotiator::acceptAnswer() {
    // Non-null, because sendLocalOffer refused offers without audio.
    const SdpMedia* ours = local_.audio();
    const SdpMedia* theirs = remote_.audio();
    if (!theirs)
        return Status::NotFound;
    SdpSession active = local_;
    SdpMedia* activeAudio = active.audio();
    // A port 0 answer keeps our offered line with port 0 and inactive, formats unchanged.
    if (theirs->port == 0) {
        activeAudio->port = 0;
        activeAudio->setDirection(MediaDirection::Inactive);
    } else {
        if (remote_.connectionType(*theirs) != "IP4")
            return Status::SdpNegotiationFailed;
        const std::vector<SdpFormat> offered = ours->formats();
        std::vector<SdpFormat> chosen;
        // Takes only the first non-event codec we offered, in the answer's order. It uses our own
        // entry, so our payload number is kept.
        for (const SdpFormat& answered : theirs->formats()) {
            const SdpFormat* match = findCodec(offered, answered);
            if (match && !isEvent(*match) && chosen.empty())
                chosen.push_back(*match);
        }
        if (chosen.empty())
            return Status::SdpNegotiationFailed;
        // Then appends every offered telephone-event that the answer lists, after the chosen
        // codec.
        for (const SdpFormat& answered : theirs->formats()) {
            const SdpFormat* match = findCodec(offered, answered);
            if (match && isEvent(*match))
                chosen.push_back(*match);
        }
        // Our direction, narrowed by what they answered.
        const MediaDirection answered = reverse(remote_.directionOf(*theirs));
        const MediaDirection mine = local_.directionOf(*ours);
        // Examples with answered already reversed: mine sendrecv, answered recvonly gives
        // recvonly. Mine sendonly, answered sendonly keeps sendonly. Mine sendonly, answered
        // recvonly gives inactive. answered sendrecv keeps mine.
        MediaDirection direction = mine;
        if (answered == MediaDirection::Inactive || mine == MediaDirection::Inactive)
            direction = MediaDirection::Inactive;
        else if (answered != MediaDirection::SendRecv && mine == MediaDirection::SendRecv)
            direction = answered;
        else if (answered != MediaDirection::SendRecv && answered != mine)
            direction = MediaDirection::Inactive;
        *activeAudio = withFormats(*ours, chosen, direction);
    }
    activeLocal_ = active;
    activeRemote_ = remote_;
    return Status::Success;
}

} // namespace stack
