// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's one global recursive lock. Every API call holds it, every callback into the
// engine runs with it held, and callbacks may re-enter the API on the same thread. Any thread.
#pragma once

namespace stack {

class StackLock {
public:
    StackLock();
    ~StackLock();
    StackLock(const StackLock&) = delete;
    StackLock& operator=(const StackLock&) = delete;

    // True when the calling thread holds the lock (for assertions and tests).
    static bool isHeldByCurrentThread();
};

} // namespace stack
