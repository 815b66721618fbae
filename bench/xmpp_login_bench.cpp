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

// The server, or null after marking the benchmark skipped.
ProsodyServer* serverFor(benchmark::State& state) {
    ProsodyServer* peer = server();
    if (!peer)
        state.SkipWithError("no prosody");
    return peer;
}

// Times each round from `login` (true once "available" is out) and ends it with `logout`.
template <class Login, class Logout>
void runRounds(benchmark::State& state, const Login& login, const Logout& logout) {
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!login()) {
            state.SkipWithError("no login");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        logout();
    }
    if (state.iterations() > 0)
        state.counters["login_ms"] = benchmark::Counter(total * 1000 / double(state.iterations()));
}

void BM_XmppLogin(benchmark::State& state) {
    ProsodyServer* peer = serverFor(state);
    if (!peer)
        return;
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
    runRounds(
        state,
        [&] {
            const int before = available.load();
            session.loginSync(kNumber, kPassword);
            return spinUntil([&] { return available.load() > before && session.isOnline(); });
        },
        [&] {
            const int before = closed.load();
            session.logoutSync();
            spinUntil([&] { return closed.load() > before; });
        });
    session.setWireObserver({});
}
BENCHMARK(BM_XmppLogin)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_XmppLogin_Baseline(benchmark::State& state) {
    ProsodyServer* peer = serverFor(state);
    if (!peer)
        return;
    StropheClient client;
    bool sent = false;
    runRounds(
        state,
        [&] {
            sent = false;
            client.connect(kNumber + QStringLiteral("@im.test/IOS-Pelmora"), kPassword,
                           QStringLiteral("127.0.0.1"), peer->port(), peer->caFile(),
                           [&](StropheClient& connected) {
                               connected.send(kAvailable);
                               sent = true;
                           });
            return client.runUntil([&] { return sent; }, kRoundTimeoutMs);
        },
        [&] {
            client.disconnect();
            client.runUntil([&] { return client.isDisconnected(); }, kRoundTimeoutMs);
        });
}
BENCHMARK(BM_XmppLogin_Baseline)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
