// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FilePermissionsBinding.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Header for capget and capset; a pid of 0 names the calling thread, and version 3 uses two data
// words.
__user_cap_header_struct thisThread() {
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

} // namespace

FilePermissionsBinding::FilePermissionsBinding() {
    // A non-root thread is already bound by permissions, so it is active with nothing changed;
    // lowered_ stays false, so the destructor does nothing.
    if (::geteuid() != 0) {
        active_ = true;
        return;
    }
    __user_cap_header_struct header = thisThread();
    // If the capabilities cannot be read, active_ stays false and nothing is changed.
    if (::syscall(SYS_capget, &header, saved_) != 0)
        return;
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
        lowered[i] = saved_[i];
    // Both capabilities fit in the first word; only the effective set is cleared, and the
    // permitted set is kept so the destructor can raise them again.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    header = thisThread();
    // lowered_ is set only when capset succeeds, so the destructor restores only what was actually
    // changed.
    lowered_ = ::syscall(SYS_capset, &header, lowered) == 0;
    active_ = lowered_;
}

FilePermissionsBinding::~FilePermissionsBinding() {
    if (!lowered_)
        return;
    __user_cap_header_struct header = thisThread();
    ::syscall(SYS_capset, &header, saved_);
}
