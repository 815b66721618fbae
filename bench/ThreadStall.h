// SPDX-License-Identifier: GPL-3.0-or-later
// Holds up one thread of this process for a while, from outside it, as a busy machine's
// scheduler would: a signal whose handler sleeps on the thread it lands on. For benchmarks
// that measure how the media path rides out a stalled thread. Call from any thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>

namespace benchstall {

// The ids of this process's threads now.
std::set<pid_t> threadIds();
// The one thread started since `before` was taken; -1 when none or more than one.
pid_t newThread(const std::set<pid_t>& before);
// Makes thread `tid` sleep for `duration` at once; false when it could not be signalled.
bool stall(pid_t tid, std::chrono::milliseconds duration);

} // namespace benchstall
