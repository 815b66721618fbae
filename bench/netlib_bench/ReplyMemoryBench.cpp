// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory a request takes from a server that streams a reply without end, against a small
// whole reply measured first in the same fresh process: the reply cap and the bounded read
// buffer must keep it to the cap and a few buffers (goal: under 16 MB).
#include "DKNetLibrary/Network/Connection_Parser_Delegate.h"
#include "DKNetLibrary/Network/NetController.h"
#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "support/StreamingHttpServer.h"
#include "support/StubHttpServer.h"

#include <QFile>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kWaitMs = 20000;

class ResultCounter : public Connection_Parser_Delegate {
public:
    void callBackWithConnectID(int, const QVariant&, int) override { ++results; }
    int results = 0;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).simplified().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak resident size afresh from the present one.
bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The peak resident growth, in MB, of one request of `url`; negative when it got no result.
double peakGrowthMb(NetController& net, const QUrl& url) {
    if (!resetPeak())
        return -1;
    const qint64 before = statusKb("VmRSS");
    auto counter = std::make_shared<ResultCounter>();
    net.sendRequestWithID(1, url.toString(), {}, {}, true, 0, CallBackDelegate::owned(counter),
                          false, {});
    if (!QTest::qWaitFor([&] { return counter->results > 0; }, kWaitMs))
        return -1;
    return double(statusKb("VmHWM") - before) / 1024.0;
}

void BM_EndlessReplyPeakMemory(benchmark::State& state) {
    NetTestEnvironment env({{"requestTimeout", 30}});
    StubHttpServer small;
    StreamingHttpServer endless(StreamingHttpServer::Behaviour::ChunkedFast);
    if (!small.start() || !endless.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    small.setReply("GET", "/small", StubReply::with(200, "<r>" + QByteArray(4089, 'a') + "</r>"));
    double baseline = 0;
    double growth = 0;
    for (auto _ : state) {
        baseline = peakGrowthMb(env.net(), small.url("/small"));
        growth = peakGrowthMb(env.net(), endless.url("/endless"));
    }
    if (baseline < 0 || growth < 0) {
        state.SkipWithError("a request got no result");
        return;
    }
    state.counters["peak_growth_MB"] = growth;
    state.counters["small_reply_MB"] = baseline;
    std::printf("EndlessReply peak memory growth: %.1f MB (a 4 KiB reply: %.1f MB)\n", growth,
                baseline);
}
BENCHMARK(BM_EndlessReplyPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
