// SPDX-License-Identifier: GPL-3.0-or-later
// INVITE-to-CONFIRMED of the engine against SIPp's own caller, both served by one SIPp callee
// (100, 180, 200 with PCMA, ACK, BYE): the engine through the scrambling relay (it registers
// at the server and calls the callee's "x@host" address), SIPp through a plain relay (the same
// RC4 work on a scratch copy). Per call the time runs from the relay getting the INVITE to it
// getting the ACK (relay log). Prints both medians and "engine / SIPp UAC".
#include "bench/support/BenchEngine.h"
#include "support/NetworkPorts.h"
#include "support/ScramblingRelay.h"
#include "support/SipTestNet.h"
#include "support/SippProcess.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Both benchmarks run this many calls; the callee's SIPp options scale with it as 4 * kCalls.
constexpr int kCalls = 30;
// How long each wait for a login, an answer or an end may take before the run is skipped.
constexpr auto kPatience = std::chrono::seconds(10);

// The registrar, the callee and both relays, for the whole run.
struct CallPeers {
    SipTestNet net;
    std::unique_ptr<SippProcess> registrar;
    std::unique_ptr<SippProcess> callee;
    std::unique_ptr<ScramblingRelay> scrambled; // the engine's: server at .1, callee at .3
    std::unique_ptr<ScramblingRelay> plain;     // SIPp's caller's
    QString plainAddress;
    // True only when the test network is valid and all four peers started; both benchmarks skip
    // otherwise.
    bool ok = false;
};

CallPeers& callPeers() {
    static CallPeers p;
    // Built once per process: a failed start is not retried, and later callers get the same peers
    // with ok false.
    static bool started = false;
    if (started)
        return p;
    started = true;
    const quint16 registrarPort = freePort(QHostAddress::LocalHost, Transport::Udp);
    const quint16 calleePort = freePort(QHostAddress::LocalHost, Transport::Udp);
    p.registrar = std::make_unique<SippProcess>(SippProcess::Options{
        SippProcess::scenarioPath("bench-register.xml"), {}, "127.0.0.1", registrarPort, 4, 600});
    p.callee = std::make_unique<SippProcess>(SippProcess::Options{
        SippProcess::scenarioPath("bench-invite.xml"),
        {},
        "127.0.0.1",
        calleePort,
        4 * kCalls,
        600,
        {"-key", "relay_host", p.net.host(3), "-key", "relay_port", "6061", "-mp",
         QString::number(freePort(QHostAddress::LocalHost, Transport::Udp))}});
    p.plainAddress =
        "127.0.0.1:" + QString::number(freePort(QHostAddress::LocalHost, Transport::Udp));
    // The engine's server at host 1 port 6061 maps to the registrar and host 3 to the callee, the
    // address BM_CallSetup dials.
    p.scrambled = std::make_unique<ScramblingRelay>(QList<ScramblingRelay::Map>{
        {p.net.address(1, 6061), "127.0.0.1:" + QString::number(registrarPort)},
        {p.net.address(3, 6061), "127.0.0.1:" + QString::number(calleePort)}});
    p.plain = std::make_unique<ScramblingRelay>(
        QList<ScramblingRelay::Map>{{p.plainAddress, "127.0.0.1:" + QString::number(calleePort)}},
        QString(), true);
    // && stops at the first failure, so the peers after it are never started.
    p.ok = p.net.isValid() && p.registrar->start() && p.callee->start() && p.scrambled->start() &&
           p.plain->start();
    if (!p.ok)
        std::fprintf(stderr, "a SIPp peer or a relay could not start\n");
    return p;
}

// INVITE-to-ACK in ms per Call-ID, as the relay saw the caller's requests.
QList<double> inviteToAck(const ScramblingRelay& relay) {
    // Built once; the match runs to the line end, and header names compare case-insensitively.
    static const QRegularExpression callIdLine(QStringLiteral("\\r\\nCall-ID: *([^\\r\\n]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QHash<QString, double> invited;
    QList<double> out;
    for (const QJsonObject& entry : relay.log()) {
        // Only the caller's requests count; the peer's replies do not.
        if (entry.value("dir").toString() != "client>peer")
            continue;
        const QString text = entry.value("plain").toString();
        const QString id = callIdLine.match(text).captured(1);
        // The first INVITE per Call-ID sets the start, so a retransmitted one keeps it; take()
        // consumes it, so a second ACK adds nothing. With t in seconds, an INVITE at 2.000 and an
        // ACK at 2.0045 give 4.5 ms.
        if (text.startsWith("INVITE ") && !invited.contains(id))
            invited.insert(id, entry.value("t").toDouble());
        else if (text.startsWith("ACK ") && invited.contains(id))
            out.append((entry.value("t").toDouble() - invited.take(id)) * 1000);
    }
    return out;
}

double middle(QList<double> values) {
    std::sort(values.begin(), values.end());
    // The upper middle for an even count: 30 setups give index 15, the 16th smallest; an empty
    // list gives 0.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Filled at the end of BM_CallSetup and read by the baseline, which therefore must run after it,
// as registered below.
QList<double> engineSetups;

void BM_CallSetup(benchmark::State& state) {
    CallPeers& p = callPeers();
    if (!p.ok) {
        state.SkipWithError("no peers");
        return;
    }
    BenchEngine engine(p.net);
    VoIPCore& core = engine.core();
    BenchEngine::Counts& events = engine.events;
    core.login("100", "bench-pw");
    if (!BenchEngine::waitUntil(events.logins, 1, kPatience)) {
        state.SkipWithError("no login");
        return;
    }
    const QString callee = "01380001111@" + p.net.address(3, 6061);
    int calls = 0;
    for (auto _ : state) {
        ++calls;
        core.call(callee);
        // The counts are cumulative, so call n waits until n calls have been answered.
        if (!BenchEngine::waitUntil(events.answered, calls, kPatience)) {
            state.SkipWithError("not answered");
            break;
        }
        core.endCall();
        if (!BenchEngine::waitUntil(events.ended, calls, kPatience)) {
            state.SkipWithError("not ended");
            break;
        }
        // The log holds every call so far, so last() is this call's setup, converted here from ms
        // to the seconds SetIterationTime takes; 0 if none was seen.
        const QList<double> setups = inviteToAck(*p.scrambled);
        state.SetIterationTime(setups.isEmpty() ? 0 : setups.last() / 1000);
    }
    // All calls' setups, kept for the median the baseline prints.
    engineSetups = inviteToAck(*p.scrambled);
    core.logout();
}
BENCHMARK(BM_CallSetup)->Iterations(kCalls)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CallSetup_Baseline(benchmark::State& state) {
    CallPeers& p = callPeers();
    if (!p.ok) {
        state.SkipWithError("no peers");
        return;
    }
    for (auto _ : state) {
        // A new SIPp caller per iteration, sent to the plain relay with its own free media port.
        SippProcess caller(
            {SippProcess::scenarioPath("bench-invite-uac.xml"),
             p.plainAddress,
             "127.0.0.1",
             0,
             1,
             20,
             {"-mp", QString::number(freePort(QHostAddress::LocalHost, Transport::Udp))}});
        if (!caller.start() || caller.wait(10000) != 0) {
            state.SkipWithError("SIPp's caller failed");
            break;
        }
        const QList<double> setups = inviteToAck(*p.plain);
        state.SetIterationTime(setups.isEmpty() ? 0 : setups.last() / 1000);
    }
    const double engine = middle(engineSetups);
    // If BM_CallSetup was skipped, engineSetups is empty and its median prints as 0.
    const double sipp = middle(inviteToAck(*p.plain));
    std::printf("INVITE-to-CONFIRMED median: engine %.3f ms, SIPp UAC %.3f ms\n", engine, sipp);
    // No ratio when no baseline setup was logged, so there is no division by zero.
    if (sipp > 0)
        std::printf("engine / SIPp UAC: %.2f\n", engine / sipp);
}
BENCHMARK(BM_CallSetup_Baseline)
    ->Iterations(kCalls)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
