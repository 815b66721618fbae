// SPDX-License-Identifier: GPL-3.0-or-later
// The library's shared instances: a test's replacement when one is in place (ScopedShared),
// else one instance made on the first call (guarded) and kept for the process, so no QObject
// it owns outlives the application object in a static destructor. Any thread.
#pragma once

#include "Platform/Foundation/Shared.h"

#include <mutex>

template <class T> T& sharedInstance() {
    if (T* replaced = platform::SharedSlot<T>::current.load())
        return *replaced;
    static std::once_flag once;
    static T* instance = nullptr;
    std::call_once(once, [] { instance = new T; });
    return *instance;
}
