// SPDX-License-Identifier: GPL-3.0-or-later
#include "E2ETest.h"

#include "SecretScan.h"
#include "Signal.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/UI/AlertView.h"
#include "e2e/support/WaitFor.h"

#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

// The engine and its stack are process-lifetime shared instances whose threads still run at
// exit; the test process leaves as the dialer does, without static destructors, once the
// results are written.
void leaveWithoutStaticDestructors() {
    std::fflush(nullptr);
    std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}

} // namespace

bool E2ETest::prepareApp(const StandinEnvOptions& options) {
    env = std::make_unique<StandinEnv>(options);
    if (!env->up()) {
        ADD_FAILURE() << "the stand-in run did not come up";
        return false;
    }
    run = std::make_unique<RunEnvironment>(env->envFile());
    if (!run->isValid()) {
        ADD_FAILURE() << run->error().toStdString();
        return false;
    }
    sip = std::make_unique<SipServerControl>(run->sipControlPort());
    // The stored account's password lives in the credential store, which in tests is the
    // in-memory one of the test process rather than the run's keyring.
    if (options.storedAccount)
        UConfig::setPassword(run->demoPassword());
    app = std::make_unique<InProcessApp>(*run, InProcessApp::Sound::Capture,
                                         AppLogFile::Echo::PassOn);
    user = std::make_unique<DialerUser>(app->delegate());
    return true;
}

void E2ETest::launchApp() {
    app->start();
}

bool E2ETest::loggedIn(const StandinEnvOptions& options) {
    if (!startApp(options))
        return false;
    const QString why = user->logIn(run->demoPhone(), run->demoPassword());
    if (!why.isEmpty())
        ADD_FAILURE() << "login: " << why.toStdString();
    return why.isEmpty();
}

E2ETest::Ending E2ETest::followToTheEnd() {
    Ending seen;
    seen.closed = waitFor(
        [&] {
            if (ui::AlertView* alert = DialerUser::topAlert()) {
                seen.alerts << alert->message();
                ui::AlertView::tapAlertButton(alert->buttonTitleAtIndex(0));
            }
            CallViewController* call = user->callScreen();
            if (call && call->endView() && call->endView()->isVisible())
                seen.card = true;
            return call == nullptr;
        },
        20000);
    return seen;
}

QList<ZLCall> E2ETest::storedCalls() const {
    QDirIterator files(run->dataHome(), {"ZLCall.db"}, QDir::Files, QDirIterator::Subdirectories);
    if (!files.hasNext())
        return {};
    const std::unique_ptr<DKDatabase> history = DKDatabase::open(files.next());
    return history ? history->readAllZLCalls() : QList<ZLCall>();
}

void E2ETest::speakIntoTheMicrophone(double hz) {
    app->sound()->prepare = [hz](mediatest::CaptureSoundDevice& device) {
        device.feed(mediatest::sine(hz, 8000, 8000 * 60));
    };
}

::testing::AssertionResult E2ETest::rtpBothWays(const QJsonObject& call, int payloadType) {
    // A second of 20 ms packets at least, each way.
    constexpr int kMinimumPackets = 50;
    const QString pt = QString::number(payloadType);
    const QJsonObject rtp = call.value("rtp").toObject();
    const int fromDialer = rtp.value("rx").toObject().value(pt).toInt();
    const int toDialer = rtp.value("tx").toObject().value(pt).toInt();
    ::testing::AssertionResult result = fromDialer >= kMinimumPackets && toDialer >= kMinimumPackets
                                            ? ::testing::AssertionSuccess()
                                            : ::testing::AssertionFailure();
    return result << "payload type " << payloadType << ": " << fromDialer
                  << " packets from the dialer, " << toDialer << " to it";
}

int E2ETest::prosodySessions() const {
    QFile log(run->logsDir() + "/prosody.log");
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QString domain = run->json().value("xmpp").toObject().value("domain").toString();
    return QString::fromUtf8(log.readAll())
        .count("Authenticated as " + run->demoNumber() + '@' + domain);
}

int E2ETest::requests(const char* method) const {
    return sip->status().value("requests").toObject().value(QLatin1String(method)).toInt();
}

void E2ETest::TearDown() {
    if (!run)
        return;
    // Registered last, so it runs first at exit: before any shared instance made during the
    // test would be destroyed under the threads that still use it.
    std::atexit(leaveWithoutStaticDestructors);
    for (const QString& finding : SecretScan(*run).findings())
        ADD_FAILURE() << "secret in a log: " << finding.toStdString();
}
