// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PeerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Each wait between readiness checks lasts at most this long, so a ready peer is noticed within
// about 20 ms. A 10000 ms timeout therefore makes roughly 500 checks.
constexpr int kPollMs = 20;

QString outputPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("output.log"));
}

} // namespace

// QTemporaryDir fills in the XXXXXX to get a fresh directory for each peer and removes it with
// this object, together with the output file.
PeerProcess::PeerProcess(QString program, QStringList arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)),
      dir_(QDir::tempPath() + QStringLiteral("/dkvoip-peer-XXXXXX")) {}

// Stopping first means the output file is complete before it is printed. HasFailure looks only at
// the test that is running now.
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
    // A file rather than a pipe: a chatty peer never blocks on a full pipe.
    const ChildProcess::Options options{
        program_, arguments_, dir_.path(), environment_.toStringList(), outputPath(dir_), true};
    if (!process_.start(options)) {
        fprintf(stderr, "cannot start %s: %s\n", qPrintable(program_),
                qPrintable(process_.errorString()));
        return false;
    }
    // A nonzero pid_ marks that the peer was started; stop() on a peer that never started returns
    // -1 without signalling.
    pid_ = process_.pid();
    return true;
}

bool PeerProcess::waitUntil(const std::function<bool()>& ready, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // `ready` is checked before the exit and deadline tests, so a condition that already holds
    // counts even if the peer has just exited or time has run out.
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
            // The whole file is reread on every poll and matched one line at a time, so an anchor
            // like ^ means the start of a line.
            const QStringList lines = QString::fromUtf8(output()).split(QLatin1Char('\n'));
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QString& line) { return ready.match(line).hasMatch(); });
        },
        timeoutMs);
}

bool PeerProcess::isRunning() {
    return process_.isRunning();
}

QByteArray PeerProcess::output() const {
    QFile file(outputPath(dir_));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int PeerProcess::stop(int graceMs) {
    if (!pid_)
        return -1;
    // A peer that already exited is not signalled, and its exit code is returned as is. After
    // SIGKILL the wait has no bound.
    if (process_.isRunning()) {
        process_.signal(SIGTERM);
        if (!process_.waitForFinished(graceMs)) {
            process_.signal(SIGKILL);
            process_.waitForFinished(-1);
        }
    }
    return process_.exitCode();
}

// Reads the file again, so it works after the peer has gone.
void PeerProcess::printOutput() const {
    fprintf(stderr, "---- output of %s (pid %lld) ----\n%s---- end of output ----\n",
            qPrintable(program_), static_cast<long long>(pid_), output().constData());
}
