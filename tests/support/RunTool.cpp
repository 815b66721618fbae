// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RunTool.h"

#include "support/ChildProcess.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The tool's output goes to a file in a temporary directory that is removed on return. It is kept
// only long enough to be quoted in a failure.
bool runTool(const QString& program, const QStringList& arguments, const QString& workDir,
             int timeoutMs) {
    const QTemporaryDir outputDir;
    const QString outputPath = outputDir.filePath(QStringLiteral("output.log"));
    ChildProcess process; // kills a tool still running at the deadline
    const bool started =
        outputDir.isValid() &&
        process.start({program, arguments, workDir,
                       QProcessEnvironment::systemEnvironment().toStringList(), outputPath});
    // A tool still running at the deadline counts as a failure, like a nonzero exit.
    const bool finished = started && process.waitForFinished(timeoutMs);
    if (finished && process.exitCode() == 0)
        return true;
    QFile output(outputPath);
    // Reports the start error when the tool never started, otherwise whatever the tool wrote, or
    // nothing when the file cannot be read.
    const QByteArray why = !started                           ? process.errorString().toLocal8Bit()
                           : output.open(QIODevice::ReadOnly) ? output.readAll()
                                                              : QByteArray();
    ADD_FAILURE() << qPrintable(program) << ' ' << qPrintable(arguments.join(' ')) << " failed:\n"
                  << why.constData();
    return false;
}
