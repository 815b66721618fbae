// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RunTool.h"

#include <QProcess>
#include <gtest/gtest.h>

bool runTool(const QString& program, const QStringList& arguments, const QString& workDir,
             int timeoutMs) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForStarted() && process.waitForFinished(timeoutMs);
    if (!finished)
        process.kill();
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    ADD_FAILURE() << qPrintable(program) << ' ' << qPrintable(arguments.join(' ')) << " failed:\n"
                  << process.readAll().constData();
    return false;
}
