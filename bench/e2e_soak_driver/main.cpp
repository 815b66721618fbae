// SPDX-License-Identifier: GPL-3.0-or-later
// e2e_soak_driver: the soak's process. Runs SoakCycle again and again against the world of
// --env (env.json; the caller exports its deployment file and settings), samples the process
// after every cycle and prints the report. Exits 1 when a cycle failed, 2 on bad input.
//   e2e_soak_driver --env D/env.json [--cycles N] [--max-seconds S] [--level engine|ui]
#include "BuildInfo.h"
#include "DKVoip/Public/VoIPTools/VoIPEventHandler.h"
#include "IdleCpu.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "ProcessSample.h"
#include "SoakCycle.h"
#include "SoakReport.h"
#include "VuDOZAD/VoIPCore.h"
#include "VuDOZAD/VoIPEngine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kSettleMs = 300; // between a cycle's end and its sample

// The first callee that answers with echo and keeps the call: the soak's far end.
QString echoCallee(const QJsonObject& callees) {
    for (auto it = callees.begin(); it != callees.end(); ++it) {
        const QJsonObject behaviour = it.value().toObject().value("behaviour").toObject();
        if (behaviour.value("media").toString("echo") == "echo" &&
            behaviour.value("final").toInt(200) == 200 && !behaviour.contains("bye_after"))
            return it.key();
    }
    return QString();
}

// The stack goes down on the engine thread before the process exits: its worker threads must
// not outlive main. stop() is queued; a blocking no-op queued after it waits for it.
void stopEngine() {
    VoIPCore& core = VoIPCore::sharedInstance();
    core.stop();
    QObject marker;
    QThread* const home = QThread::currentThread();
    marker.moveToThread(core.coreThread());
    QMetaObject::invokeMethod(
        &marker, [&marker, home] { marker.moveToThread(home); }, Qt::BlockingQueuedConnection);
}

int fail(const QString& why) {
    std::fprintf(stderr, "e2e_soak_driver: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(buildinfo::kApplicationName));
    QCoreApplication::setOrganizationName(QString::fromLatin1(buildinfo::kOrganizationName));
    platform::installLogHandler();

    QCommandLineParser options;
    const QCommandLineOption envOption("env", "env.json of the composed world.", "file");
    const QCommandLineOption cyclesOption("cycles", "Cycles to run.", "n", "200");
    const QCommandLineOption capOption("max-seconds", "No new cycle after this time.", "s", "3600");
    const QCommandLineOption levelOption("level", "engine, or ui (through the call screen).",
                                         "level", "engine");
    const QCommandLineOption idleOption(
        "idle-seconds", "Idle time, logged out, over which CPU use is measured.", "s", "60");
    options.addOptions({envOption, cyclesOption, capOption, levelOption, idleOption});
    options.process(app);
    const int cycles = options.value(cyclesOption).toInt();
    const double cap = options.value(capOption).toDouble();
    const QString level = options.value(levelOption);
    if (cycles < 1 || cap <= 0 || (level != "engine" && level != "ui"))
        return fail("--cycles and --max-seconds must be positive, --level engine or ui");
    QFile envFile(options.value(envOption));
    if (!envFile.open(QIODevice::ReadOnly))
        return fail("cannot read --env " + envFile.fileName());
    const QJsonObject env = QJsonDocument::fromJson(envFile.readAll()).object();
    const QJsonObject demo = env.value("demo").toObject();

    SoakSetup setup;
    setup.number = demo.value("number").toString();
    setup.password = demo.value("password").toString();
    setup.callee = echoCallee(env.value("callees").toObject());
    setup.controlPort = quint16(env.value("sip").toObject().value("control_port").toInt());
    if (setup.number.isEmpty() || setup.callee.isEmpty() || setup.controlPort == 0)
        return fail("env.json names no demo account, echo callee or SIP control port");

    SoakEvents events;
    std::unique_ptr<ui::Window> window;
    if (level == "ui") {
        // The call screen on a window of its own, the engine's events through the bridge.
        window = std::make_unique<ui::Window>();
        auto root = std::make_unique<ui::ViewController>();
        setup.presenter = root.get();
        window->setRootViewController(std::move(root));
        window->show();
        VoIPEventHandler::sharedInstance();
        events.observeBridge(window.get());
    } else {
        VoIPEngine::shared().setVoipDelegate(&events);
    }

    std::printf("e2e_soak: level %s, %d cycles, callee %s\n", qPrintable(level), cycles,
                qPrintable(setup.callee));
    std::fflush(stdout);
    SoakCycle cycle(setup, events);
    SoakReport report(cycles);
    QElapsedTimer total;
    total.start();
    int ran = 0;
    for (; ran < cycles && total.elapsed() < cap * 1000; ++ran) {
        QElapsedTimer clock;
        clock.start();
        const QString failure = cycle.run();
        if (!failure.isEmpty())
            cycle.recover();
        const double seconds = double(clock.elapsed()) / 1000.0;
        cycle.settle(kSettleMs);
        report.add(ProcessSample::take(), seconds, failure);
        if (ran + 1 == report.warmUp() || !failure.isEmpty()) {
            std::printf("cycle %d%s%s\n", ran + 1, failure.isEmpty() ? " (end of warm-up)" : ": ",
                        qPrintable(failure));
            std::fflush(stdout);
        }
    }
    if (ran < cycles)
        std::printf("stopped by the time cap (%.0f s) after %d of %d cycles\n", cap, ran, cycles);
    const int failed = report.print(stdout);
    const int idleSeconds = std::max(1, options.value(idleOption).toInt());
    const double idle = idleCpuPercent(idleSeconds);
    std::printf("idle CPU, logged out: %.3f %% of a core over %d s (goal below 0.1 %%): %s\n", idle,
                idleSeconds, idle < 0.1 ? "met" : "missed");
    std::fflush(stdout);
    if (!window)
        VoIPEngine::shared().setVoipDelegate(nullptr);
    stopEngine();
    return failed ? 1 : 0;
}
