// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThreadStall.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <mutex>

namespace benchstall {
namespace {

std::atomic<long long> stallNanoseconds{0};

void sleepHere(int) {
    // nanosleep can overwrite errno, which the interrupted code may be about to read.
    const int saved = errno;
    const long long ns = stallNanoseconds.load();
    timespec left{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    // nanosleep stores what is left in `left`, so a sleep cut short by another signal resumes with
    // the remainder, not the full time.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = sleepHere;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes a restartable call the thread was blocked in resume after the sleep
        // instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGUSR2, &action, nullptr);
    });
}

} // namespace

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                ids.insert(pid_t(std::atoi(entry->d_name)));
        }
        ::closedir(dir);
    }
    return ids;
}

pid_t newThread(const std::set<pid_t>& before) {
    pid_t found = -1;
    for (const pid_t id : threadIds()) {
        if (before.count(id) == 0) {
            // A second new thread makes the answer ambiguous.
            if (found != -1)
                return -1;
            found = id;
        }
    }
    return found;
}

bool stall(pid_t tid, std::chrono::milliseconds duration) {
    installHandler();
    stallNanoseconds = std::chrono::nanoseconds(duration).count();
    // tgkill aims the signal at that one thread; a process-wide signal could land on any of them.
    return ::syscall(SYS_tgkill, ::getpid(), tid, SIGUSR2) == 0;
}

} // namespace benchstall
