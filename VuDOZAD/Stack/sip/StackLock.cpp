// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/StackLock.h"

#include <mutex>

namespace stack {

namespace {

std::recursive_mutex& stackMutex() {
    // A function-local static is built on first use.
    static std::recursive_mutex mutex;
    return mutex;
}

// Counts this thread's nested holds: the recursive mutex cannot be asked who owns it. It rises
// only after lock() and falls before unlock().
thread_local int holdDepth = 0;

} // namespace

StackLock::StackLock() {
    stackMutex().lock();
    ++holdDepth;
}

StackLock::~StackLock() {
    --holdDepth;
    stackMutex().unlock();
}

bool StackLock::isHeldByCurrentThread() {
    return holdDepth > 0;
}

} // namespace stack
