// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory of the engine: VmRSS of this process (a) before the engine starts,
// (b) registered and idle for 2 s on the null sound device, (c) after 12 registration
// refreshes ("KRegInterval" 10) and 20 call cycles (call -> onCallOK -> endCall -> onCallEnd).
// kamailio registers the engine and SIPp answers its calls ("x@host" at 127.a.b.3), both
// behind the scrambling relay. Prints (b)/(a) and (c)/(b) with the KiB deltas, for VmRSS and
// for its anonymous part, and what of (c) - (b) the first call brought.
// With DK_BENCH_SMOKE set (the benchsmoke test) it does 1 refresh and 2 calls.
#include "bench/support/BenchEngine.h"
#include "support/KamailioRegistrar.h"
#include "support/NetworkPorts.h"
#include "support/ScramblingRelay.h"
#include "support/SipTestNet.h"
#include "support/SippProcess.h"

#include <QCryptographicHash>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const QString kPassword = QStringLiteral("bench-pw");
constexpr int kRegInterval = 10;
constexpr auto kIdle = std::chrono::seconds(2);
constexpr auto kPatience = std::chrono::seconds(10);

struct Workload {
    int refreshes;
    int calls;
};

Workload workload() {
    return qEnvironmentVariableIsSet("DK_BENCH_SMOKE") ? Workload{1, 2} : Workload{12, 20};
}

// Resident memory of this process in KiB (0 when unreadable): all of it (VmRSS) and its
// anonymous part (RssAnon: heap and stacks, without the pages of code first run).
struct Resident {
    long all = 0;
    long anonymous = 0;
};

Resident resident() {
    Resident out;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return out;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        const long kib = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
        if (line.startsWith("VmRSS:"))
            out.all = kib;
        else if (line.startsWith("RssAnon:"))
            out.anonymous = kib;
    }
    return out;
}

void printRatios(const char* what, long before, long idle, long firstCall, long after) {
    std::printf("%s: registered idle / before start: %.3f (%+ld KiB)\n", what,
                double(idle) / before, idle - before);
    std::printf("%s: after refreshes and calls / registered idle: %.3f (%+ld KiB; the first "
                "call %+ld KiB, the rest %+ld KiB)\n",
                what, double(after) / idle, after - idle, firstCall - idle, after - firstCall);
}

// kamailio at 127.a.b.1, the SIPp callee at 127.a.b.3, both behind the scrambling relay.
struct Peers {
    explicit Peers(int calls)
        : kamailio(QString::fromLatin1(
              QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Md5)
                  .toHex()
                  .toUpper())),
          calleePort(freePort(QHostAddress::LocalHost, Transport::Udp)),
          callee({SippProcess::scenarioPath("bench-invite.xml"),
                  {},
                  "127.0.0.1",
                  calleePort,
                  calls,
                  600,
                  {"-key", "relay_host", net.host(3), "-key", "relay_port", "6061", "-mp",
                   QString::number(freePort(QHostAddress::LocalHost, Transport::Udp))}}),
          relay({{net.address(1, 6061), kamailio.address()},
                 {net.address(3, 6061), "127.0.0.1:" + QString::number(calleePort)}}) {}

    bool start() { return net.isValid() && kamailio.start() && callee.start() && relay.start(); }

    SipTestNet net;
    KamailioRegistrar kamailio;
    quint16 calleePort;
    SippProcess callee;
    ScramblingRelay relay;
};

void BM_EngineMemory(benchmark::State& state) {
    const Workload work = workload();
    Peers peers(work.calls);
    if (!peers.start()) {
        state.SkipWithError("kamailio, SIPp or the relay could not start");
        return;
    }
    BenchEngine engine(peers.net);
    engine.defaults->setValue("KRegInterval", kRegInterval);
    VoIPCore& core = engine.core();
    BenchEngine::Counts& events = engine.events;

    Resident before, idle, firstCall, after;
    for (auto _ : state) {
        before = resident();
        const Clock::time_point started = Clock::now();
        core.start();
        core.login("100", kPassword);
        if (!BenchEngine::waitUntil(events.logins, 1, kPatience)) {
            state.SkipWithError("no login");
            break;
        }
        std::this_thread::sleep_for(kIdle);
        idle = resident();

        // The calls run while the refreshes come, one every 5 s.
        const QString callee = "01380001111@" + peers.net.address(3, 6061);
        bool failed = false;
        for (int call = 1; call <= work.calls && !failed; ++call) {
            core.call(callee);
            failed = !BenchEngine::waitUntil(events.answered, call, kPatience);
            core.endCall();
            failed = failed || !BenchEngine::waitUntil(events.ended, call, kPatience);
            if (call == 1)
                firstCall = resident();
        }
        const auto refreshPatience = std::chrono::seconds(kRegInterval * (work.refreshes + 1));
        if (failed) {
            state.SkipWithError("a call did not connect or end");
            break;
        }
        if (!BenchEngine::waitUntil(events.logins, 1 + work.refreshes, refreshPatience)) {
            state.SkipWithError("the refreshes did not come");
            break;
        }
        after = resident();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    core.logout();
    if (before.all <= 0 || idle.all <= 0 || after.all <= 0 || after.anonymous <= 0)
        return;
    state.counters["rss_before_KiB"] = double(before.all);
    state.counters["rss_idle_KiB"] = double(idle.all);
    state.counters["rss_after_KiB"] = double(after.all);
    std::printf("VmRSS before start %ld KiB, registered and idle %ld KiB, after %d refreshes "
                "and %d calls %ld KiB\n",
                before.all, idle.all, work.refreshes, work.calls, after.all);
    printRatios("VmRSS", before.all, idle.all, firstCall.all, after.all);
    printRatios("RssAnon", before.anonymous, idle.anonymous, firstCall.anonymous, after.anonymous);
}
BENCHMARK(BM_EngineMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
