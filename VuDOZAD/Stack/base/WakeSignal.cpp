// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/base/WakeSignal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace stack {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0)
        close(fd_);
}

void WakeSignal::notify() {
    if (fd_ < 0)
        return;
    const std::uint64_t one = 1;
    // Fails only when the counter is full, when the descriptor is readable already.
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

void WakeSignal::clear() {
    if (fd_ < 0)
        return;
    std::uint64_t count = 0;
    // Fails only when nothing was notified.
    [[maybe_unused]] const ssize_t taken = read(fd_, &count, sizeof count);
}

} // namespace stack
