// SPDX-License-Identifier: GPL-3.0-or-later
// A program started for a test by fork and exec, with nothing but async-signal-safe calls in
// between, so a multi-threaded test process can start it under ThreadSanitizer too (QProcess
// starts children by a vfork-like clone, whose child-side bookkeeping the sanitizer writes
// into the parent's memory: the parent then ignores its own locks and dies at its next
// thread). Its stdout and stderr go to one file, its stdin is /dev/null. Test thread; start,
// wait and stop on one thread.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

class ChildProcess {
public:
    struct Options {
        QString program; // a path, or a name looked up on PATH
        QStringList arguments;
        QString workDir;            // empty: the test's own
        QStringList environment;    // "NAME=value" lines, the whole environment
        QString outputFile;         // created or truncated
        bool dieWithParent = false; // SIGTERM when the test process goes, even by a crash
    };

    ChildProcess() = default;
    ~ChildProcess(); // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False (see errorString) when it did not exec. Again after an earlier run has ended.
    bool start(const Options& options);
    QString errorString() const { return error_; }
    pid_t pid() const { return pid_; }

    // True once it has exited (and is reaped); waits at most `timeoutMs`, -1 for ever.
    bool waitForFinished(int timeoutMs);
    bool isRunning() { return pid_ > 0 && !waitForFinished(0); }
    void signal(int number); // nothing once it has exited
    // Its exit code once it has exited by itself; -1 after a signal or while it runs.
    int exitCode() const { return exitCode_; }

private:
    bool reap(); // true when it has exited
    pid_t pid_ = 0;
    int pidFd_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    QString error_;
};
