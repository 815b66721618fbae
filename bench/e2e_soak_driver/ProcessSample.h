// SPDX-License-Identifier: GPL-3.0-or-later
// What the soak watches of its own process after each cycle: resident memory, open file
// descriptors and threads, read from /proc/self. Any thread.
#pragma once

#include <QtGlobal>

struct ProcessSample {
    qint64 rssKb = 0; // VmRSS
    int fds = 0;      // entries of /proc/self/fd
    int threads = 0;  // Threads

    static ProcessSample take();
};
