// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory SIP transport for tests and the fuzz target: records every datagram the stack
// sends (as it leaves, scrambled or not) and lets the test deliver datagrams. Test thread.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/Transport.h"

#include <QList>
#include <arpa/inet.h>
#include <cerrno>

class CaptureTransport : public stack::Transport {
public:
    struct Sent {
        QByteArray bytes;
        stack::HostPort destination;
    };

    explicit CaptureTransport(stack::HostPort local = {"127.0.0.1", 5061}) : local_(local) {}

    stack::HostPort localAddress() const override { return local_; }
    QList<Sent> sent;
    int failSends = 0; // the next sends fail with a transport error

    // Runs the receive rule on a copy of `bytes`, as if it came from `source`.
    void receive(QByteArray bytes, const stack::HostPort& source) {
        sockaddr_in address{};
        source.toSockAddr(address);
        deliver(bytes.data(), int(bytes.size()), address);
    }

protected:
    int sendDatagram(const char* data, int size, const stack::HostPort& destination) override {
        if (failSends > 0) {
            --failSends;
            return stack::Status::fromErrno(ECONNREFUSED);
        }
        sent.append({QByteArray(data, size), destination});
        return stack::Status::Success;
    }

private:
    stack::HostPort local_;
};
