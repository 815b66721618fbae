// SPDX-License-Identifier: GPL-3.0-or-later
// REGISTER-to-200 of the engine against SIPp's own client, both served by one SIPp registrar
// (401, REGISTER with credentials, 200, un-REGISTER, 200), each through its own relay: the
// engine's scrambled, SIPp's plain (the same RC4 work on a scratch copy). Per registration the
// time runs from the relay getting the first REGISTER to it forwarding the 200 (relay log).
// Prints both medians, their ratio, and the engine's login -> onLoginOK median.
#include "VuDOZAD/VoIPCore.h"
#include "VuDOZAD/VoIPDelegate.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/FakeAudioSession.h"
#include "support/ScramblingRelay.h"
#include "support/SipTestNet.h"
#include "support/SippProcess.h"
#include "support/TempUserDefaults.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QWaitCondition>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Sets the iterations of both benchmarks and also enters the registrar's options.
constexpr int kRegistrations = 50;
// Sets the polling limit of spinUntil and the time allowed for each SIPp client process.
constexpr int kWaitMs = 10000;
const QString kPassword = QStringLiteral("bench-pw");
// Upper-case hex MD5 of the password. It is passed to SIPp's client as its -ap value.
const QByteArray kDigest =
    QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();

// The registrar and the two relays, for the whole run; null when something did not start.
struct Peers {
    SipTestNet net;
    std::unique_ptr<SippProcess> registrar;
    std::unique_ptr<ScramblingRelay> scrambled; // the engine's, where the primary server is
    std::unique_ptr<ScramblingRelay> plain;     // SIPp's client's
    QString plainAddress;
};

// Builds the peers on the first call and keeps them for both benchmarks. If anything fails to
// start, the static holds an empty pointer, so every later call also returns null.
Peers* peers() {
    static const std::unique_ptr<Peers> instance = [] {
        auto made = std::make_unique<Peers>();
        // The registrar gets a free UDP port on loopback. Both relays forward to that port.
        const quint16 port = freePort(QHostAddress::LocalHost, Transport::Udp);
        made->registrar = std::make_unique<SippProcess>(
            SippProcess::Options{SippProcess::scenarioPath("bench-register.xml"),
                                 {},
                                 "127.0.0.1",
                                 port,
                                 4 * kRegistrations * 2,
                                 600,
                                 {}});
        const QString registrar = "127.0.0.1:" + QString::number(port);
        made->plainAddress =
            "127.0.0.1:" + QString::number(freePort(QHostAddress::LocalHost, Transport::Udp));
        // Listens at the address of net host 1. The deployment below names that host as the
        // primary server, so the engine's traffic passes through this relay.
        made->scrambled = std::make_unique<ScramblingRelay>(
            QList<ScramblingRelay::Map>{{made->net.address(1, 6061), registrar}});
        made->plain = std::make_unique<ScramblingRelay>(
            QList<ScramblingRelay::Map>{{made->plainAddress, registrar}}, QString(), true);
        // A failure of any of the four means no peers at all. The benchmarks then skip instead of
        // measuring only part of the setup.
        if (!made->net.isValid() || !made->registrar->start() || !made->scrambled->start() ||
            !made->plain->start()) {
            std::fprintf(stderr, "the registrar or a relay could not start\n");
            return std::unique_ptr<Peers>();
        }
        return made;
    }();
    return instance.get();
}

// REGISTER-to-200 in ms per Call-ID, in the order the registrations began.
QList<double> registerTo200(const ScramblingRelay& relay) {
    // Compiled once. Requiring the leading CRLF matches only a Call-ID header line;
    // case-insensitive matching accepts any capitalisation of the header name.
    static const QRegularExpression callId(QStringLiteral("\\r\\nCall-ID: *([^\\r\\n]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList order;
    QHash<QString, double> first;
    QHash<QString, double> granted;
    // Each log entry carries the message text ("plain"), a time in seconds ("t") and a direction
    // ("dir").
    for (const QJsonObject& line : relay.log()) {
        const QString plain = line.value("plain").toString();
        const QString id = callId.match(plain).captured(1);
        const double t = line.value("t").toDouble();
        if (id.isEmpty())
            continue;
        // Only the first REGISTER seen for a Call-ID starts the clock. A later message on the same
        // Call-ID, such as the REGISTER sent with credentials, does not reset it.
        if (line.value("dir").toString() == "client>peer" && !first.contains(id)) {
            first.insert(id, t);
            order.append(id);
        } else if (line.value("dir").toString() == "peer>client" &&
                   plain.startsWith("SIP/2.0 200") && !granted.contains(id)) {
            granted.insert(id, t);
        }
    }
    QList<double> times;
    // Call-IDs with no 200 are dropped. For example, a first REGISTER at 1.000 s and a 200 at
    // 1.004 s give 4 ms.
    for (const QString& id : order)
        if (granted.contains(id))
            times.append((granted.value(id) - first.value(id)) * 1000);
    return times;
}

// Takes the list by value, so sorting leaves the caller's list as it was. It returns the upper
// middle element: {1, 2, 3, 4} gives 3. An empty list gives 0.
double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Polls every 200 µs until done() holds or kWaitMs passes, and returns false on timeout. No event
// loop runs while it waits.
template <class Done> bool spinUntil(const Done& done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The counters are atomics because spinUntil reads them while polling.
class CountingDelegate : public VoIPDelegate {
public:
    void onLoginOK() override { ++loginOK; }
    void onLoginError(int status) override { lastError = status; }
    std::atomic<int> loginOK{0};
    std::atomic<int> lastError{0};
};

// Filled by BM_Registration and read by BM_Registration_Baseline, which is registered after it.
// The engine figures are 0 if the engine benchmark did not fill them.
QList<double> engineTimes;
QList<double> engineLoginTimes;

void BM_Registration(benchmark::State& state) {
    Peers* p = peers();
    if (!p) {
        state.SkipWithError("no peers");
        return;
    }
    TempUserDefaults defaults;
    defaults->setValue("VuDOZAD/SIPBindAddress", "127.0.0.1");
    QTemporaryDir dir;
    const QString path = dir.filePath("deployment.plist");
    // The primary host is net host 1, where the scrambled relay listens. The scramble key is the
    // relay's own test key, so the relay can read the engine's traffic. The sound device is null,
    // so no audio hardware is needed.
    platform::PropertyList::writeFile(
        path, QVariantMap{{"sip.primaryHost", p->net.host(1)},
                          {"sip.backupHost", p->net.host(2)},
                          {"sip.primaryFallbackIP", p->net.host(1)},
                          {"sip.backupFallbackIP", p->net.host(2)},
                          {"sip.scrambleKey", QString::fromLatin1(ScramblingRelay::testKey())},
                          {"media.soundDevice", "null"}});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    platform::Deployment deployment(path);
    platform::ScopedShared<platform::Deployment> deploymentScope(deployment);
    FakeAudioSession audio;
    CountingDelegate delegate;
    VoIPCore::Dependencies dependencies;
    // Dependencies points at locals declared before core. Core is therefore destroyed before them.
    dependencies.defaults = &defaults.defaults();
    dependencies.deployment = &deployment;
    dependencies.audio = &audio;
    VoIPCore core(std::move(dependencies));
    core.setVoipDelegate(&delegate);
    core.start(); // once; each round is a login and a logout

    int round = 0;
    for (auto _ : state) {
        // The count is snapshotted first, so each round waits for a new onLoginOK and not for an
        // earlier one.
        const int before = delegate.loginOK.load();
        const Clock::time_point start = Clock::now();
        core.login("100", kPassword);
        if (!spinUntil([&] { return delegate.loginOK.load() > before; })) {
            state.SkipWithError("no login");
            break;
        }
        // Measured from the login() call to the delegate seeing onLoginOK, on the steady clock.
        engineLoginTimes.append(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        core.logout();
        // The relay log builds up across rounds. Each round adds two 200s, for the registration
        // and the un-REGISTER, so round n waits for 2n of them. A timeout is not checked, and the
        // round is still measured.
        ++round;
        QList<double> times;
        // The un-REGISTER's 200 ends the round.
        spinUntil([&] {
            int granted = 0;
            for (const QJsonObject& line : p->scrambled->log())
                granted += line.value("plain").toString().startsWith("SIP/2.0 200") ? 1 : 0;
            return granted >= 2 * round;
        });
        // Reparses the whole log. The last entry is the newest Call-ID's time, given in ms and
        // divided by 1000 for manual time in seconds; 0 when none was found.
        times = registerTo200(*p->scrambled);
        state.SetIterationTime(times.isEmpty() ? 0 : times.last() / 1000);
    }
    // After the last round, the full list is kept for the median printed by the baseline.
    engineTimes = registerTo200(*p->scrambled);
    core.setVoipDelegate(nullptr);
}
BENCHMARK(BM_Registration)
    ->Iterations(kRegistrations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Registration_Baseline(benchmark::State& state) {
    Peers* p = peers();
    if (!p) {
        state.SkipWithError("no peers");
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        // One SIPp client process per iteration, sent through the plain relay, with the digest as
        // its -ap credential.
        SippProcess client({SippProcess::scenarioPath("bench-register-uac.xml"),
                            p->plainAddress,
                            "127.0.0.1",
                            0,
                            1,
                            20,
                            {"-au", "100", "-ap", QString::fromLatin1(kDigest)}});
        // A start failure, a non-zero exit or a timeout stops the baseline. Only the engine median
        // is then printed, with no ratio.
        if (!client.start() || client.wait(kWaitMs) != 0) {
            state.SkipWithError("SIPp's client failed");
            failed = true;
            break;
        }
        const QList<double> times = registerTo200(*p->plain);
        state.SetIterationTime(times.isEmpty() ? 0 : times.last() / 1000);
    }
    const double engine = median(engineTimes);
    if (failed) {
        std::printf("REGISTER-to-200 median: engine %.3f ms; no ratio, SIPp's client failed\n",
                    engine);
    } else {
        // The median over every plain-relay registration in the run. A 0 here skips the ratio
        // below to avoid dividing by zero.
        const double sipp = median(registerTo200(*p->plain));
        std::printf("REGISTER-to-200 median: engine %.3f ms, SIPp UAC %.3f ms\n", engine, sipp);
        if (sipp > 0)
            std::printf("engine / SIPp UAC: %.2f\n", engine / sipp);
    }
    std::printf("engine login -> onLoginOK median: %.3f ms\n", median(engineLoginTimes));
}
BENCHMARK(BM_Registration_Baseline)
    ->Iterations(kRegistrations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
