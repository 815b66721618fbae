// SPDX-License-Identifier: GPL-3.0-or-later
// Login-to-available time of the presence session against a prosody of its own on loopback
// (STARTTLS and SCRAM as in production), against a bare XMPP-library client with the same flags
// and CA that sends the same presence on connect. Rounds end with a clean logout. Each round is
// timed by hand ("login_ms" is its wall time); the ratio line compares the client process's CPU.
#include "VuDOZAD/XMPPCore.h"
#include "VuDOZAD/xmpp/StropheClient.h"
#include "support/ProsodyServer.h"

#include <QLoggingCategory>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const QString kNumber = QStringLiteral("13800000000");
const QString kPassword = QStringLiteral("5D7845AC6EE7CFFFAFC5FE5F35CF666D");
const QString kAvailable = QStringLiteral("<presence type='available'/>");
constexpr int kRoundTimeoutMs = 10000;

// One server for the whole run; null when it could not start.
ProsodyServer* server() {
    static const std::unique_ptr<ProsodyServer> instance = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("dkvoip.xmpp.debug=false"));
        auto started = std::make_unique<ProsodyServer>();
        if (!started->start() || !started->registerUser(kNumber, kPassword)) {
            std::fprintf(stderr, "prosody could not start\n");
            return std::unique_ptr<ProsodyServer>();
        }
        return started;
    }();
    return instance.get();
}

template <class Done> bool spinUntil(const Done& done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kRoundTimeoutMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void reportLoginTime(benchmark::State& state, double totalSeconds) {
    state.counters["login_ms"] =
        benchmark::Counter(totalSeconds * 1000 / double(state.iterations()));
}

void BM_XmppLogin(benchmark::State& state) {
    ProsodyServer* peer = server();
    if (!peer) {
        state.SkipWithError("no prosody");
        return;
    }
    XMPPConfig config;
    config.domain = QString::fromLatin1(ProsodyServer::kDomain);
    config.host = QStringLiteral("127.0.0.1");
    config.port = peer->port();
    config.caFile = peer->caFile();
    XMPPCore session(config);
    std::atomic<int> available{0};
    std::atomic<int> closed{0};
    session.setWireObserver([&](bool sent, const QString& data) {
        if (sent && data == kAvailable)
            ++available;
        if (!sent && data.contains(QStringLiteral("</stream:stream>")))
            ++closed;
    });
    double total = 0;
    for (auto _ : state) {
        const int before = available.load();
        const Clock::time_point start = Clock::now();
        session.loginSync(kNumber, kPassword);
        if (!spinUntil([&] { return available.load() > before && session.isOnline(); })) {
            state.SkipWithError("no login");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        const int closedBefore = closed.load();
        session.logoutSync();
        spinUntil([&] { return closed.load() > closedBefore; });
    }
    session.setWireObserver({});
    reportLoginTime(state, total);
}
BENCHMARK(BM_XmppLogin)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_XmppLogin_Baseline(benchmark::State& state) {
    ProsodyServer* peer = server();
    if (!peer) {
        state.SkipWithError("no prosody");
        return;
    }
    StropheClient client;
    bool sent = false;
    double total = 0;
    for (auto _ : state) {
        sent = false;
        const Clock::time_point start = Clock::now();
        client.connect(kNumber + QStringLiteral("@im.test/IOS-Pelmora"), kPassword,
                       QStringLiteral("127.0.0.1"), peer->port(), peer->caFile(),
                       [&](StropheClient& connected) {
                           connected.send(kAvailable);
                           sent = true;
                       });
        if (!client.runUntil([&] { return sent; }, kRoundTimeoutMs)) {
            state.SkipWithError("no login");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        client.disconnect();
        client.runUntil([&] { return client.isDisconnected(); }, kRoundTimeoutMs);
    }
    reportLoginTime(state, total);
}
BENCHMARK(BM_XmppLogin_Baseline)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
