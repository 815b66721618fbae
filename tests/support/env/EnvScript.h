// SPDX-License-Identifier: GPL-3.0-or-later
// Runs tools/standins/env.py to its end for the tests of its own behaviour, and tells whether
// the processes it recorded are gone. Test thread.
#pragma once

#include "support/StandinEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

struct EnvRun {
    int code = -1;
    QString output; // stdout and stderr
};

inline EnvRun runEnvScript(const QStringList& arguments, int timeoutMs = 90000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(StandinEnv::envScript(), arguments);
    EnvRun run;
    if (process.waitForStarted() && process.waitForFinished(timeoutMs) &&
        process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    else
        process.kill();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// True when the process is gone or a zombie waiting for its parent.
inline bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) == "Z";
}

// The pids env.py recorded in `dir` (pids.json), by part name.
inline QJsonObject recordedPids(const QString& dir) {
    QFile file(QDir(dir).filePath(QStringLiteral("pids.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
