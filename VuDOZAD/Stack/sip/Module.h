// SPDX-License-Identifier: GPL-3.0-or-later
// A layer that receives the messages no transaction absorbed (dialog layer, call module,
// OPTIONS responder, ...). The endpoint offers each message to its modules by ascending
// priority, then registration order, until one returns true. Stack lock held.
#pragma once

#include "VuDOZAD/Stack/sip/IncomingMessage.h"

namespace stack {

class Module {
public:
    enum Priority {
        TransactionLayer = 16,
        UaLayer = 32,
        DialogUsage = 48,
        Application = 64,
    };

    virtual ~Module() = default;
    virtual const char* name() const = 0;
    virtual int priority() const = 0;
    // True when the module took the message.
    virtual bool onRequest(IncomingMessage&) { return false; }
    virtual bool onResponse(IncomingMessage&) { return false; }
};

} // namespace stack
