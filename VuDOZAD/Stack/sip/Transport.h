// SPDX-License-Identifier: GPL-3.0-or-later
// Base of the SIP datagram transports: it owns the scrambling rules of both directions, so
// the UDP socket and the in-memory transports of tests behave alike. Used under the stack lock.
#pragma once

#include "VuDOZAD/Stack/sip/HostPort.h"

#include <functional>

namespace stack {

// The printed bytes of one outgoing message; transformed at most once, at the first send, so
// a retransmission sends the identical datagram.
struct TxData {
    QByteArray bytes;
    bool transformed = false;
};

class Transport {
public:
    static constexpr int kMaxDatagram = 4000;  // receive buffer and largest message sent
    static constexpr int kMaxIgnoredSize = 32; // received datagrams up to this size are dropped

    // Gets every received datagram larger than 32 bytes, already descrambled, with the
    // sender's address as the socket gave it (formatted only by whoever needs its text).
    using Receiver = std::function<void(char* data, int size, const sockaddr_in& source)>;

    virtual ~Transport() = default;
    virtual HostPort localAddress() const = 0; // published in Via and Contact
    virtual const char* typeName() const { return "UDP"; }
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    // The descriptor to wait on for incoming datagrams (-1: none), and the read itself.
    virtual int pollFd() const { return -1; }
    virtual int readPending() { return 0; }

    // Scrambles the bytes in place when they hold both "SIP/2.0" and "sip:" and were not
    // transformed yet, then sends them. MessageTooLong over 4000 bytes (nothing is sent).
    int send(TxData& data, const HostPort& destination);
    // The receive rule: drops datagrams of 32 bytes or less, descrambles the rest in place and
    // hands them on.
    void deliver(char* data, int size, const sockaddr_in& source);

protected:
    virtual int sendDatagram(const char* data, int size, const HostPort& destination) = 0;

private:
    Receiver receiver_;
};

} // namespace stack
