// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PeerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 20;

QString outputPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("output.log"));
}

} // namespace

PeerProcess::PeerProcess(QString program, QStringList arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)),
      dir_(QDir::tempPath() + QStringLiteral("/dkvoip-peer-XXXXXX")) {}

PeerProcess::~PeerProcess() {
    stop();
    if (::testing::Test::HasFailure())
        printOutput();
}

void PeerProcess::setEnvironmentValue(const QString& name, const QString& value) {
    environment_.insert(name, value);
}

bool PeerProcess::start() {
    if (!dir_.isValid())
        return false;
    process_.setProgram(program_);
    process_.setArguments(arguments_);
    process_.setWorkingDirectory(dir_.path());
    process_.setProcessEnvironment(environment_);
    // A file rather than a pipe: a chatty peer never blocks on a full pipe.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(outputPath(dir_));
    process_.setStandardInputFile(QProcess::nullDevice());
    const pid_t parent = getpid();
    process_.setChildProcessModifier([parent] {
        // The peer goes when the test process goes, even when it crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
    });
    process_.start();
    if (!process_.waitForStarted()) {
        fprintf(stderr, "cannot start %s: %s\n", qPrintable(program_),
                qPrintable(process_.errorString()));
        return false;
    }
    pid_ = process_.processId();
    return true;
}

bool PeerProcess::waitUntil(const std::function<bool()>& ready, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (ready())
            return true;
        if (!isRunning() || deadline.hasExpired())
            return false;
        process_.waitForFinished(kPollMs); // a sleep that notices an early exit
    }
}

bool PeerProcess::waitForListening(const QHostAddress& address, quint16 port, Transport transport,
                                   int timeoutMs) {
    return waitUntil([&] { return isListening(address, port, transport); }, timeoutMs);
}

bool PeerProcess::waitForOutput(const QRegularExpression& ready, int timeoutMs) {
    return waitUntil(
        [&] {
            const QStringList lines = QString::fromUtf8(output()).split(QLatin1Char('\n'));
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QString& line) { return ready.match(line).hasMatch(); });
        },
        timeoutMs);
}

bool PeerProcess::isRunning() {
    return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0);
}

QByteArray PeerProcess::output() const {
    QFile file(outputPath(dir_));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int PeerProcess::stop(int graceMs) {
    if (!pid_)
        return -1;
    if (process_.state() == QProcess::NotRunning)
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    if (!process_.waitForFinished(graceMs)) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        process_.waitForFinished(-1);
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void PeerProcess::printOutput() const {
    fprintf(stderr, "---- output of %s (pid %lld) ----\n%s---- end of output ----\n",
            qPrintable(program_), static_cast<long long>(pid_), output().constData());
}
