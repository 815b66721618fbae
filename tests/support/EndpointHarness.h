// SPDX-License-Identifier: GPL-3.0-or-later
// An Endpoint on a fake clock and an in-memory transport, for driving transactions and
// modules message by message. Test thread; holds the stack lock for its whole life.
#pragma once

#include "VuDOZAD/Stack/sip/Endpoint.h"
#include "VuDOZAD/Stack/sip/StackLock.h"

#include "support/CaptureTransport.h"
#include "support/FakeStackClock.h"

class EndpointHarness {
public:
    explicit EndpointHarness(stack::TransactionTimers timers = {}) : endpoint(clock, timers) {
        auto owned = std::make_unique<CaptureTransport>();
        transport = owned.get();
        endpoint.setTransport(std::move(owned));
    }

    // Moves the clock forward, firing every timer at its own time (one with slack at the wake
    // it rides on).
    void advance(qint64 ms) {
        const qint64 target = clock.nowMs() + ms;
        for (;;) {
            clock.advance(endpoint.timers().msUntilNext(target - clock.nowMs()));
            endpoint.timers().poll();
            if (clock.nowMs() >= target && endpoint.timers().msUntilNext(1) > 0)
                return;
        }
    }

    // The sent datagrams parsed (they go out plain while no scrambling key is installed).
    std::unique_ptr<stack::SipMessage> sentMessage(int index) const {
        const QByteArray& bytes = transport->sent.at(index).bytes;
        return stack::SipMessage::parse(bytes.constData(), int(bytes.size()));
    }

    stack::StackLock lock;
    FakeStackClock clock;
    stack::Endpoint endpoint;
    CaptureTransport* transport = nullptr;
};
