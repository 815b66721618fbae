// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide current instance of a platform service, replaceable for a test's scope.
// Any thread; a replacement is made before the threads that use it start.
#pragma once

#include <atomic>
#include <memory>

namespace platform {

template <class T> struct SharedSlot { static inline std::atomic<T*> current{nullptr}; };

// Makes `instance` the service's shared() instance until this object dies.
template <class T> class ScopedShared {
public:
    explicit ScopedShared(T& instance) : previous_(SharedSlot<T>::current.exchange(&instance)) {}
    ~ScopedShared() { SharedSlot<T>::current.store(previous_); }
    ScopedShared(const ScopedShared&) = delete;
    ScopedShared& operator=(const ScopedShared&) = delete;

private:
    T* previous_;
};

// The replacement when one is in place, else the process's real instance.
template <class T, class Real> T& sharedOr() {
    if (T* replaced = SharedSlot<T>::current.load())
        return *replaced;
    static Real real;
    return real;
}

// The same for a real instance that needs arguments: `make` returns a std::unique_ptr<T>.
template <class T, class Make> T& sharedOrMade(Make make) {
    if (T* replaced = SharedSlot<T>::current.load())
        return *replaced;
    static const std::unique_ptr<T> real = make();
    return *real;
}

} // namespace platform
