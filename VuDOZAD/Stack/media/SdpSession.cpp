// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/SdpSession.h"

#include <osipparser2/osip_parser.h>
#include <osipparser2/osip_port.h>
#include <osipparser2/sdp_message.h>

#include <charconv>
#include <memory>
#include <mutex>
#include <vector>

namespace stack {
namespace {

// Deleter so each libosip2 message is freed on every return path.
struct SdpFree {
    void operator()(sdp_message_t* message) const { sdp_message_free(message); }
};
using SdpHandle = std::unique_ptr<sdp_message_t, SdpFree>;

// Runs parser_init exactly once per process, thread-safely, before the first message. Returns null
// when allocation fails.
SdpHandle newMessage() {
    static std::once_flag once;
    std::call_once(once, [] { parser_init(); });
    sdp_message_t* raw = nullptr;
    if (sdp_message_init(&raw) != 0)
        return nullptr;
    return SdpHandle(raw);
}

// Turns the null pointers that libosip2 getters return for absent fields into empty strings.
std::string text(const char* value) {
    return value ? value : "";
}
// The copy comes from libosip2's allocator. The set and add calls take it over, and
// sdp_message_free releases it with the message.
char* dup(const std::string& value) {
    return osip_strdup(value.c_str());
}
// An empty attribute value is passed as null, so flag attributes such as sendrecv carry no value.
char* dupOrNull(const std::string& value) {
    return value.empty() ? nullptr : dup(value);
}

template <class T> bool number(const std::string& s, T* out) {
    // The whole string must be consumed. "8000" passes; "", "-1", " 1" and "8000x" fail. On
    // "8000x", *out is still set to 8000 even though false is returned.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return error == std::errc() && end == s.data() + s.size();
}

unsigned toUnsigned(const std::string& s, unsigned fallback) {
    unsigned value = 0;
    // Example: "20" gives 20, while "20ms" or "" gives `fallback`.
    return number(s, &value) ? value : fallback;
}

// The first direction attribute in list order wins. Field names must match exactly, with case.
std::optional<MediaDirection> directionIn(const std::vector<SdpAttribute>& attributes) {
    for (const SdpAttribute& a : attributes) {
        for (MediaDirection d : {MediaDirection::SendRecv, MediaDirection::SendOnly,
                                 MediaDirection::RecvOnly, MediaDirection::Inactive}) {
            if (a.field == directionName(d))
                return d;
        }
    }
    return std::nullopt;
}

std::vector<SdpAttribute> attributesOf(sdp_message_t* m, int mediaPosition) {
    std::vector<SdpAttribute> out;
    for (int k = 0;; ++k) {
        // Position -1 reads session-level attributes. The loop ends at the first missing index.
        sdp_attribute_t* a = sdp_message_attribute_get(m, mediaPosition, k);
        if (!a)
            break;
        out.push_back(SdpAttribute{text(a->a_att_field), text(a->a_att_value)});
    }
    return out;
}

// Static payload types a peer may list without rtpmap.
SdpFormat staticFormat(unsigned pt) {
    switch (pt) {
    case 0:
        return SdpFormat{0, "PCMU", 8000, 1, ""};
    case 8:
        return SdpFormat{8, "PCMA", 8000, 1, ""};
    case 18:
        return SdpFormat{18, "G729", 8000, 1, ""};
    default:
        // Any other number gets an empty name and an 8000 clock, so a dynamic type without rtpmap
        // has no encoding name.
        return SdpFormat{pt, "", 8000, 1, ""};
    }
}

constexpr std::size_t MaxSdpSize = 16 * 1024;

// libosip2's parser reads past its buffer on some malformed bodies, so only text of the SDP
// grammar's shape reaches it: "<letter>=<printable ASCII>" lines ending in LF or CRLF. It is
// handed over with CRLF line ends and spare terminators behind the text.
bool hasSdpShape(const std::string& body) {
    // Bodies are rejected when empty or larger than 16 KiB.
    if (body.empty() || body.size() > MaxSdpSize)
        return false;
    std::size_t at = 0;
    while (at < body.size()) {
        // Examples: "v=0\r\n" passes. A final line without LF, an uppercase "V=0", and a blank
        // line, which is shorter than 2, all fail. "x=" with an empty value passes, and tabs are
        // allowed after "=".
        const std::size_t end = body.find('\n', at);
        if (end == std::string::npos)
            return false; // every line is terminated
        std::size_t last = end;
        if (last > at && body[last - 1] == '\r')
            --last;
        // body[at + 1] is read only after the length test, so it stays within the line.
        if (last - at < 2 || body[at] < 'a' || body[at] > 'z' || body[at + 1] != '=')
            return false;
        for (std::size_t i = at + 2; i < last; ++i) {
            const unsigned char c = static_cast<unsigned char>(body[i]);
            if ((c < 0x20 && c != '\t') || c > 0x7e)
                return false;
        }
        at = end + 1;
    }
    return true;
}

// Drops every CR and puts one before each LF, so LF and CRLF both become CRLF. The 8 NULs give the
// parser terminators past the text. The reserve allows about one CR per 8 bytes.
std::vector<char> forParser(const std::string& body) {
    std::vector<char> out;
    out.reserve(body.size() + body.size() / 8 + 8);
    for (const char c : body) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    out.insert(out.end(), 8, '\0');
    return out;
}

} // namespace

// Returns the SDP attribute field for each direction. The value after the switch is only reached
// for a value outside the four enumerators.
const char* directionName(MediaDirection direction) {
    switch (direction) {
    case MediaDirection::SendRecv:
        return "sendrecv";
    case MediaDirection::SendOnly:
        return "sendonly";
    case MediaDirection::RecvOnly:
        return "recvonly";
    case MediaDirection::Inactive:
        return "inactive";
    }
    return "sendrecv";
}

// Switches viewpoint: sendonly and recvonly swap, while sendrecv and inactive stay as they are.
MediaDirection reverse(MediaDirection direction) {
    if (direction == MediaDirection::SendOnly)
        return MediaDirection::RecvOnly;
    if (direction == MediaDirection::RecvOnly)
        return MediaDirection::SendOnly;
    return direction;
}

std::vector<SdpFormat> SdpMedia::formats() const {
    std::vector<SdpFormat> out;
    for (const std::string& payload : payloads) {
        unsigned pt = 0;
        // Non-numeric payloads and numbers over 127 are skipped, so the result can be shorter than
        // `payloads`.
        if (!number(payload, &pt) || pt > 127)
            continue;
        SdpFormat f = staticFormat(pt);
        const std::string prefix = payload + " ";
        // Matches attributes by value prefix "<pt> ". Where a format has more than one rtpmap or
        // fmtp, the last one wins.
        for (const SdpAttribute& a : attributes) {
            if (a.value.rfind(prefix, 0) != 0)
                continue;
            const std::string rest = a.value.substr(prefix.size());
            if (a.field == "rtpmap") {
                // encoding/clock[/channels]
                const auto slash = rest.find('/');
                // Examples: "telephone-event/8000" gives clock 8000 and 1 channel. "opus/48000/2"
                // gives 2 channels. A bare "PCMU" sets only the name and keeps staticFormat's
                // clock. A non-numeric clock becomes 0.
                f.encodingName = rest.substr(0, slash);
                if (slash != std::string::npos) {
                    const auto slash2 = rest.find('/', slash + 1);
                    // When there is no second slash, the npos length makes substr run to the end.
                    f.clockRate = toUnsigned(rest.substr(slash + 1, slash2 - slash - 1), 0);
                    f.channelCount =
                        slash2 == std::string::npos ? 1 : toUnsigned(rest.substr(slash2 + 1), 0);
                }
            } else if (a.field == "fmtp") {
                f.fmtp = rest;
            }
        }
        out.push_back(f);
    }
    return out;
}

std::optional<MediaDirection> SdpMedia::direction() const {
    return directionIn(attributes);
}

int SdpMedia::rtcpPort() const {
    const std::string value = attribute("rtcp");
    unsigned port = 0;
    // Reads only the first space-separated token, so "4001" followed by address fields gives 4001.
    // A missing, non-numeric or out-of-range value gives -1.
    return number(value.substr(0, value.find(' ')), &port) && port <= 65535 ? int(port) : -1;
}

unsigned SdpMedia::ptime() const {
    // Gives 0 when absent or non-numeric.
    return toUnsigned(attribute("ptime"), 0);
}

std::string SdpMedia::attribute(const std::string& field) const {
    for (const SdpAttribute& a : attributes) {
        if (a.field == field)
            return a.value;
    }
    // An absent field and an empty value both give "".
    return {};
}

void SdpMedia::addFormat(const SdpFormat& format) {
    const std::string pt = std::to_string(format.pt);
    payloads.push_back(pt);
    // Example: {0, "PCMU", 8000, 1, ""} adds payload "0" and rtpmap "0 PCMU/8000". The channel
    // count is printed only above 1, and fmtp only when non-empty.
    std::string map = pt + " " + format.encodingName + "/" + std::to_string(format.clockRate);
    if (format.channelCount > 1)
        map += "/" + std::to_string(format.channelCount);
    attributes.push_back(SdpAttribute{"rtpmap", map});
    if (!format.fmtp.empty())
        attributes.push_back(SdpAttribute{"fmtp", pt + " " + format.fmtp});
}

void SdpMedia::setDirection(MediaDirection direction) {
    // Removes every direction attribute and appends one, so exactly one remains, and it comes
    // last.
    std::erase_if(attributes, [](const SdpAttribute& a) { return directionIn({a}).has_value(); });
    attributes.push_back(SdpAttribute{directionName(direction), ""});
}

int SdpSession::parse(const std::string& body) {
    // The result is built in `s` and moved in only at the end, so on any failure *this is left
    // unchanged.
    SdpHandle m = newMessage();
    if (!m)
        return Status::NoMemory;
    // The shape check runs before the parser. forParser's temporary buffer lives until the end of
    // the full expression, which covers the parse call.
    if (!hasSdpShape(body) || sdp_message_parse(m.get(), forParser(body).data()) != 0)
        return Status::InvalidArgument;
    SdpSession s;
    // Only version "0" is accepted.
    if (text(sdp_message_v_version_get(m.get())) != "0")
        return Status::InvalidArgument;
    s.originUser = text(sdp_message_o_username_get(m.get()));
    // The parse results are ignored, so a value that doesn't parse leaves the member as
    // constructed.
    number(text(sdp_message_o_sess_id_get(m.get())), &s.sessionId);
    number(text(sdp_message_o_sess_version_get(m.get())), &s.sessionVersion);
    s.originAddress = text(sdp_message_o_addr_get(m.get()));
    s.name = text(sdp_message_s_name_get(m.get()));
    // Takes only the first session-level c= line, at position -1.
    if (sdp_connection_t* c = sdp_message_connection_get(m.get(), -1, 0)) {
        s.address = text(c->c_addr);
        s.addressType = text(c->c_addrtype);
    }
    s.attributes = attributesOf(m.get(), -1);
    // sdp_message_endof_media returns 0 while media position i exists.
    for (int i = 0; sdp_message_endof_media(m.get(), i) == 0; ++i) {
        SdpMedia media;
        media.type = text(sdp_message_m_media_get(m.get(), i));
        unsigned port = 0;
        // The port must be plain decimal no larger than 65535, else the whole body is refused.
        if (!number(text(sdp_message_m_port_get(m.get(), i)), &port) || port > 65535)
            return Status::InvalidArgument;
        media.port = uint16_t(port);
        media.proto = text(sdp_message_m_proto_get(m.get(), i));
        for (int k = 0;; ++k) {
            const char* payload = sdp_message_m_payload_get(m.get(), i, k);
            if (!payload)
                break;
            media.payloads.emplace_back(payload);
        }
        // The media-level c= is kept only if present. connectionAddress and connectionType fall
        // back to the session ones.
        if (sdp_connection_t* c = sdp_message_connection_get(m.get(), i, 0)) {
            media.address = text(c->c_addr);
            media.addressType = text(c->c_addrtype);
        }
        media.attributes = attributesOf(m.get(), i);
        s.media.push_back(std::move(media));
    }
    *this = std::move(s);
    return Status::Success;
}

std::string SdpSession::toString() const {
    // Gives an empty string when the message can't be made or printed.
    SdpHandle m = newMessage();
    if (!m)
        return {};
    sdp_message_t* raw = m.get();
    sdp_message_v_version_set(raw, dup("0"));
    // The nettype is always "IN", and the o= line uses the session addressType.
    sdp_message_o_origin_set(raw, dup(originUser), dup(std::to_string(sessionId)),
                             dup(std::to_string(sessionVersion)), dup("IN"), dup(addressType),
                             dup(originAddress));
    sdp_message_s_name_set(raw, dup(name));
    if (!address.empty())
        sdp_message_c_connection_add(raw, -1, dup("IN"), dup(addressType), dup(address), nullptr,
                                     nullptr);
    // The time line is always "t=0 0".
    sdp_message_t_time_descr_add(raw, dup("0"), dup("0"));
    for (const SdpAttribute& a : attributes)
        sdp_message_a_attribute_add(raw, -1, dup(a.field), dupOrNull(a.value));
    for (std::size_t i = 0; i < media.size(); ++i) {
        const SdpMedia& md = media[i];
        const int pos = int(i);
        // The m= line becomes position i, which the following payload, connection and attribute
        // calls target through `pos`.
        sdp_message_m_media_add(raw, dup(md.type), dup(std::to_string(md.port)), nullptr,
                                dup(md.proto));
        for (const std::string& payload : md.payloads)
            sdp_message_m_payload_add(raw, pos, dup(payload));
        if (!md.address.empty())
            sdp_message_c_connection_add(raw, pos, dup("IN"), dup(md.addressType), dup(md.address),
                                         nullptr, nullptr);
        for (const SdpAttribute& a : md.attributes)
            sdp_message_a_attribute_add(raw, pos, dup(a.field), dupOrNull(a.value));
    }
    char* printed = nullptr;
    // `printed` comes from libosip2 and is freed with osip_free after being copied.
    if (sdp_message_to_str(raw, &printed) != 0 || !printed)
        return {};
    std::string out(printed);
    osip_free(printed);
    return out;
}

const SdpMedia* SdpSession::audio() const {
    // Only the first audio m= line is ever returned.
    for (const SdpMedia& m : media) {
        if (m.type == "audio")
            return &m;
    }
    return nullptr;
}

SdpMedia* SdpSession::audio() {
    // Reuses the const overload. The const_cast only strips a constness that was just added to a
    // non-const object.
    return const_cast<SdpMedia*>(static_cast<const SdpSession*>(this)->audio());
}

std::string SdpSession::connectionAddress(const SdpMedia& m) const {
    // A media-level address overrides the session one.
    return m.address.empty() ? address : m.address;
}

std::string SdpSession::connectionType(const SdpMedia& m) const {
    // The type comes from the same level as the address chosen by connectionAddress.
    return m.address.empty() ? addressType : m.addressType;
}

MediaDirection SdpSession::directionOf(const SdpMedia& m) const {
    // The media attribute is checked first, then the session-level one. With neither, the result
    // is sendrecv.
    if (auto d = m.direction())
        return *d;
    if (auto d = directionIn(attributes))
        return *d;
    return MediaDirection::SendRecv;
}

} // namespace stack
