// SPDX-License-Identifier: GPL-3.0-or-later
// A real peer program (SIP proxy, XMPP server, stand-in) started for one test in a temporary
// directory of its own. Its output goes to a file there and is printed when the test fails.
// It dies with the test process (PR_SET_PDEATHSIG). Test thread; start and stop on one thread.
#pragma once

#include "support/ChildProcess.h"
#include "support/NetworkPorts.h"

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <utility>

class PeerProcess {
public:
    PeerProcess(QString program, QStringList arguments);
    ~PeerProcess(); // stops it; prints its output when the current test has failed
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Its own directory, the working directory it runs in; for configuration files.
    QString workDir() const { return dir_.path(); }
    void setEnvironmentValue(const QString& name, const QString& value);
    // In place of the constructor's, for arguments that name files in workDir(); before start.
    void setArguments(QStringList arguments) { arguments_ = std::move(arguments); }

    bool start(); // false when it could not be started
    // Wait until it listens on the port, or prints a line matching `ready`; false when the
    // deadline passes or it exits first.
    bool waitForListening(const QHostAddress& address, quint16 port, Transport transport,
                          int timeoutMs = 10000);
    bool waitForOutput(const QRegularExpression& ready, int timeoutMs = 10000);

    bool isRunning();
    qint64 pid() const { return pid_; }
    QByteArray output() const; // stdout and stderr, interleaved
    // SIGTERM, then SIGKILL after `graceMs`. Gives the exit code, -1 after a signal.
    int stop(int graceMs = 5000);
    void printOutput() const;

private:
    bool waitUntil(const std::function<bool()>& ready, int timeoutMs);
    QString program_;
    QStringList arguments_;
    QTemporaryDir dir_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    ChildProcess process_;
    qint64 pid_ = 0;
};
