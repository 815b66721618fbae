// SPDX-License-Identifier: GPL-3.0-or-later
// dkvoip: the dialer. One instance per user; a second start hands its URL argument (a sharing
// app's answer) to the running one, or raises its window.
#include "App/Launch/AppLaunch.h"
#include "App/RunProbe.h"
#include "BuildInfo.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Application/SingleInstance.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowScale.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

namespace {

int run(int argc, char* argv[]) {
    const bool scaled = ui::WindowScale::applyBeforeApplication(argc, argv);
    QApplication app(argc, argv);
    if (scaled) // Qt has read it; programs started from here choose their own
        qunsetenv("QT_SCALE_FACTOR");
    QCoreApplication::setApplicationName(QString::fromLatin1(buildinfo::kApplicationName));
    QCoreApplication::setOrganizationName(QString::fromLatin1(buildinfo::kOrganizationName));
    platform::installLogHandler();

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The dialer."));
    options.addHelpOption();
    const QCommandLineOption settled(QStringLiteral("exit-when-settled"),
                                     QStringLiteral("Print how the start-up settled and exit."));
    const QCommandLineOption firstScreen(QStringLiteral("exit-after-first-screen"),
                                         QStringLiteral("Exit after the first screen shows."));
    options.addOption(settled);
    options.addOption(firstScreen);
    options.addPositionalArgument(QStringLiteral("url"),
                                  QStringLiteral("A sharing app's answer to hand over."));
    options.process(app);
    const QStringList positional = options.positionalArguments();
    const QUrl url = positional.isEmpty() ? QUrl() : QUrl(positional.constFirst());

    platform::SingleInstance instance;
    const platform::Deployment& deployment = platform::Deployment::shared();
    instance.setAcceptedSchemes({deployment.string(QStringLiteral("WeChatShare.scheme")),
                                 deployment.string(QStringLiteral("WeiboShare.scheme"))});
    if (!instance.listen()) {
        if (platform::SingleInstance::sendToRunning(platform::SingleInstance::defaultName(), url))
            return 0;
        std::fprintf(stderr, "dkvoip: another dialer holds %s but does not answer.\n",
                     qPrintable(platform::SingleInstance::defaultName()));
        return 1;
    }

    const RunProbe::Mode mode = options.isSet(settled)       ? RunProbe::Mode::Settled
                                : options.isSet(firstScreen) ? RunProbe::Mode::FirstScreen
                                                             : RunProbe::Mode::None;
    RunProbe probe(mode, UConfig::hasUserInfo());

    AppLaunch launch;
    AppDelegate& delegate = launch.delegate();
    QObject::connect(&instance, &platform::SingleInstance::urlReceived, &delegate,
                     [&delegate](const QUrl& answer) { delegate.openURL(answer, {}, {}); });
    QObject::connect(&instance, &platform::SingleInstance::raiseRequested, &delegate, [&delegate] {
        if (ui::Window* window = delegate.window()) {
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
    });

    launch.start([&probe](ui::Window* window) { probe.watch(window); });
    if (!url.isEmpty()) // no request of this process can be waiting for it
        qInfo("dkvoip: the address given at start answers nothing of this run and is dropped");
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    const int code = run(argc, argv);
    // The telephony engine and its stack are process-lifetime shared instances that nothing
    // shuts down (there is no shutdown path of the system's own); their worker threads are
    // still running here, so the process leaves without running static destructors.
    platform::UserDefaults::shared().synchronize();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
