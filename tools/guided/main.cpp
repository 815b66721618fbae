// SPDX-License-Identifier: GPL-3.0-or-later
// guided: walks the dialer through its screens against a composed run and leaves a picture of
// each step.   guided --env D/env.json --out DIR
#include "BuildInfo.h"
#include "e2e/support/RunEnvironment.h"
#include "tools/guided/GuidedRun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    int code = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QString::fromLatin1(buildinfo::kApplicationName));
        QCoreApplication::setOrganizationName(QString::fromLatin1(buildinfo::kOrganizationName));

        QCommandLineParser options;
        options.setApplicationDescription(
            QStringLiteral("Walks the dialer through its screens against a composed run."));
        options.addHelpOption();
        const QCommandLineOption env(QStringLiteral("env"), QStringLiteral("The run's env.json."),
                                     QStringLiteral("file"));
        const QCommandLineOption out(QStringLiteral("out"),
                                     QStringLiteral("The folder for the pictures."),
                                     QStringLiteral("dir"));
        options.addOption(env);
        options.addOption(out);
        options.process(app);
        if (!options.isSet(env) || !options.isSet(out)) {
            std::fprintf(stderr, "usage: guided --env D/env.json --out DIR\n");
            return 2;
        }
        const RunEnvironment run(options.value(env));
        if (!run.isValid()) {
            std::fprintf(stderr, "guided: %s\n", qPrintable(run.error()));
            return 2;
        }
        GuidedRun guided(run, options.value(out));
        code = guided.exec();
    }
    // The engine and its stack are process-lifetime shared instances with threads still
    // running; leave as the dialer does, without static destructors.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
