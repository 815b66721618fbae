// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SippProcess.h"

#include "support/ScramblingRelay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr int kTailBytes = 4000;

} // namespace

// A localPort of 0 asks freePort for one, and start() refuses a resulting port of 0.
SippProcess::SippProcess(Options options)
    : options_(std::move(options)),
      port_(options_.localPort ? options_.localPort
                               : freePort(QHostAddress(options_.localIp), Transport::Udp)),
      process_(QStringLiteral("sipp"), arguments(options_, port_)) {}

SippProcess::~SippProcess() {
    // Stopping comes first, so the logs are complete before their tails are printed.
    process_.stop();
    if (::testing::Test::HasFailure())
        printLogTails();
}

QStringList SippProcess::arguments(const Options& options, quint16 port) {
    QStringList out;
    if (!options.remote.isEmpty())
        out << options.remote;
    // With fills, only the bare file name is passed, because the filled copy is written under that
    // name into the process's working directory.
    if (options.scenario.endsWith(QStringLiteral(".xml")))
        out << QStringLiteral("-sf")
            << (options.fills.isEmpty() ? options.scenario
                                        : QFileInfo(options.scenario).fileName());
    else
        out << QStringLiteral("-sn") << options.scenario;
    // calls feeds -m and timeoutSeconds feeds -timeout. With -timeout_error, reaching that timeout
    // counts as an error, and `extra` comes after all fixed arguments.
    out << QStringLiteral("-i") << options.localIp << QStringLiteral("-p") << QString::number(port)
        << QStringLiteral("-nostdin") << QStringLiteral("-m") << QString::number(options.calls)
        << QStringLiteral("-timeout") << QString::number(options.timeoutSeconds)
        << QStringLiteral("-timeout_error") << QStringLiteral("-trace_err")
        << QStringLiteral("-trace_msg") << options.extra;
    return out;
}

// The copy goes into its working directory, under the scenario's own file name.
bool SippProcess::writeFilledScenario() const {
    // Without fills, SIPp reads the scenario in place, so nothing is written.
    if (options_.fills.isEmpty())
        return true;
    QFile in(options_.scenario);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    // Every occurrence of @NAME@ is replaced, e.g. the fill {CODE, "403 Forbidden"} turns @CODE@
    // into 403 Forbidden.
    for (const auto& [name, value] : options_.fills)
        text.replace(u'@' + name + u'@', value);
    QFile out(QDir(process_.workDir()).filePath(QFileInfo(options_.scenario).fileName()));
    const QByteArray bytes = text.toUtf8();
    // A short write counts as failure, like a failed open.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

bool SippProcess::start() {
    // The order matters: the filled scenario must exist before SIPp starts, and true comes only
    // once SIPp has bound its UDP port.
    return port_ != 0 && writeFilledScenario() && process_.start() &&
           process_.waitForListening(QHostAddress(options_.localIp), port_, Transport::Udp);
}

int SippProcess::wait(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Polls every 20 ms. stop() then yields the exit code, or ends a SIPp still running at the
    // deadline.
    while (process_.isRunning() && !deadline.hasExpired())
        QThread::msleep(20);
    return process_.stop();
}

void SippProcess::printLogTails() const {
    const QDir dir(process_.workDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const qint64 size = file.size();
        // Reads at most the last 4000 bytes: a 10000-byte log is read from byte 6000, and a
        // smaller one is read whole.
        file.seek(qMax<qint64>(0, size - kTailBytes));
        fprintf(stderr, "---- tail of sipp %s ----\n%s\n---- end ----\n", qPrintable(name),
                file.readAll().constData());
    }
}

QString SippProcess::scenarioPath(const QString& name) {
    return ScramblingRelay::sourcePath(QStringLiteral("tests/sip/scenarios/") + name);
}
