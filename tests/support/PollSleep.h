// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a thread of this process is asleep in poll(), read from /proc: lets a test act while
// a loop that should be idle is really waiting. Any thread.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <sys/types.h>

// True when the thread's state is sleeping and its wait channel is the kernel's poll (or the
// kernel does not name wait channels, when sleeping is all that is known).
inline bool isAsleepInPoll(pid_t tid) {
    const QString task = QStringLiteral("/proc/self/task/%1/").arg(tid);
    QFile stat(task + "stat");
    QFile wchan(task + "wchan");
    if (!stat.open(QIODevice::ReadOnly) || !wchan.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const qsizetype end = fields.lastIndexOf(')'); // the name may hold spaces
    const QByteArray channel = wchan.readAll().trimmed();
    return end >= 0 && fields.mid(end + 2, 1) == "S" &&
           (channel == "0" || channel.contains("poll"));
}

// Waits up to `timeoutMs` until the thread sleeps in poll(); false when it never did.
inline bool waitUntilAsleepInPoll(pid_t tid, int timeoutMs = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!isAsleepInPoll(tid)) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// The id of this process's thread named `name` (as pthread_setname_np set it); 0 when none.
inline pid_t threadNamed(const QByteArray& name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return pid_t(tid.toInt());
    }
    return 0;
}
