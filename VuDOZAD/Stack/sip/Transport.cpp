// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/Transport.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Scramble.h"

#include <string_view>

namespace stack {

namespace {

bool holdsSipMarkers(const QByteArray& bytes) {
    // The bytes count as SIP only when both "SIP/2.0" and "sip:" appear anywhere in them.
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    return view.find("SIP/2.0") != std::string_view::npos &&
           view.find("sip:") != std::string_view::npos;
}

} // namespace

int Transport::send(TxData& data, const HostPort& destination) {
    // The size is checked before scrambling, so an oversized message is neither sent nor altered.
    if (data.bytes.size() > kMaxDatagram)
        return Status::MessageTooLong;
    // The flag stops a retransmission from scrambling the bytes a second time. Bytes without both
    // markers go out as they are, and the flag stays false.
    if (!data.transformed && holdsSipMarkers(data.bytes)) {
        rc4_crypt2(data.bytes.data(), int(data.bytes.size()));
        data.transformed = true;
    }
    return sendDatagram(data.bytes.constData(), int(data.bytes.size()), destination);
}

void Transport::deliver(char* data, int size, const sockaddr_in& source) {
    if (size <= kMaxIgnoredSize)
        return;
    // Every datagram over 32 bytes is descrambled, with no marker test as on sending. Without a
    // receiver, it is dropped after descrambling.
    rc4_crypt2(data, size);
    if (receiver_)
        receiver_(data, size, source);
}

} // namespace stack
