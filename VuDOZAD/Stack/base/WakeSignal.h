// SPDX-License-Identifier: GPL-3.0-or-later
// A descriptor that a waiting poll() watches so another thread can end the wait: notify() from
// any thread makes it readable until clear(). Used by the SIP endpoint and the XMPP thread.
#pragma once

namespace stack {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    int fd() const { return fd_; } // -1 when the system gave none
    void notify();
    void clear(); // after the wait: later notifications end the next one

private:
    int fd_;
};

} // namespace stack
