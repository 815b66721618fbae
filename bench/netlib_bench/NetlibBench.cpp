// SPDX-License-Identifier: GPL-3.0-or-later
// The network library against baselines measured in the same run: parsing many same-named
// children (key picking must stay linear), a configuration document, JSON replies, and sends
// answered from the cache.
#include "DKNetLibrary/Network/Connection_Parser_Delegate.h"
#include "DKNetLibrary/Network/NetController.h"
#include "DKNetLibrary/Network/ParserManager.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/Xml.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

namespace {

// Builds one root holding count children with the same name whose texts run from 0 to count-1. For
// example, count 2 gives `<r><e>0</e><e>1</e></r>`. Growing count shows whether picking keys for
// many same-named children stays linear.
QByteArray sameNamedChildren(int count) {
    QByteArray body = "<r>";
    for (int i = 0; i < count; ++i)
        body += "<e>" + QByteArray::number(i) + "</e>";
    return body + "</r>";
}

// Top-level scalar elements followed by two lists of repeated `item` elements, with 12 and 6
// items. Each item has its own children, so the parse must handle nested, repeated keys, not just
// flat ones.
QByteArray configDocument() {
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application>\n"
                      "  <IOS_latestVersion>1.2</IOS_latestVersion>\n"
                      "  <IOS_forceHintMsg>有新版本$$$请更新</IOS_forceHintMsg>\n"
                      "  <IOS_appUpdataUrl>https://127.0.0.1/app</IOS_appUpdataUrl>\n"
                      "  <IOS_upgradeList>\n";
    for (int i = 0; i < 12; ++i)
        body += "    <item><version>1." + QByteArray::number(i) +
                "</version><updateState>0</updateState>"
                "<updateDetails>修复了一些问题，提升了通话质量</updateDetails></item>\n";
    body += "  </IOS_upgradeList>\n  <IOS_switchList>\n";
    for (int i = 0; i < 6; ++i)
        body += "    <item><version>1." + QByteArray::number(i) +
                "</version><showUserPay>true</showUserPay></item>\n";
    return body + "  </IOS_switchList>\n</Application>\n";
}

// A nested JSON object with an inner array, parsed below with data type 1.
const QByteArray kReward =
    "{\"code\":\"0\",\"msg\":\"ok\",\"data\":{\"phone\":\"13800000000\",\"minutes\":20,"
    "\"payState\":\"1\",\"channel\":\"login\",\"time\":\"2024-03-07 14:05:09\","
    "\"gift\":[{\"type\":\"day\",\"minutes\":20},{\"type\":\"month\",\"minutes\":60}]}}";

// The body is built once by the caller and taken by reference, so only parserWithDate is timed.
// The callback passes each result to DoNotOptimize, so the work of building it cannot be optimised
// away. The callers pass 0 for the XML bodies and 1 for the JSON one.
void parse(benchmark::State& state, const QByteArray& body, int dataType) {
    for (auto _ : state)
        ParserManager::parserWithDate(
            body, dataType, [](int, const QVariant& result) { benchmark::DoNotOptimize(result); });
}

// A SAX walk over the same bytes that builds nothing.
void bareSaxWalk(const QByteArray& body) {
    // Value-initialised, so every callback not set below is null and only these three no-op
    // callbacks can run.
    xmlSAXHandler handler{};
    handler.startElement = [](void*, const xmlChar*, const xmlChar**) {};
    handler.endElement = [](void*, const xmlChar*) {};
    handler.characters = [](void*, const xmlChar*, int) {};
    handler.initialized = 1;
    // The return value is not checked; the walk assumes the context was created.
    xmlParserCtxt* context = xmlCreateMemoryParserCtxt(body.constData(), int(body.size()));
    // The options are applied before the handler is copied in. The copy then replaces whatever
    // handler the context held, so only the no-op callbacks above are in effect for the parse.
    xmlCtxtUseOptions(context, platform::xml::safeParseOptions());
    *context->sax = handler;
    xmlParseDocument(context);
    xmlFreeParserCtxt(context);
}

// SetComplexityN records the element count for each size, so timings can be compared across 1000,
// 10000 and 100000.
void BM_ParseSameNamed(benchmark::State& state) {
    parse(state, sameNamedChildren(int(state.range(0))), 0);
    state.SetComplexityN(state.range(0));
}
// Walks the same bytes with callbacks that build nothing. The ratio of BM_ParseSameNamed to this
// at each size should stay roughly constant if the library's work per element does not grow with
// count.
void BM_ParseSameNamed_Baseline(benchmark::State& state) {
    const QByteArray body = sameNamedChildren(int(state.range(0)));
    for (auto _ : state)
        bareSaxWalk(body);
}
// Each size several times, so the ratios compare the fastest runs on a busy machine.
BENCHMARK(BM_ParseSameNamed)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSameNamed_Baseline)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

void BM_ParseConfigDocument(benchmark::State& state) {
    parse(state, configDocument(), 0);
}
// Uses the platform XML parser on the same bytes, with no library layer on top.
void BM_ParseConfigDocument_Baseline(benchmark::State& state) {
    const QByteArray body = configDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::xml::parse(body));
}
BENCHMARK(BM_ParseConfigDocument);
BENCHMARK(BM_ParseConfigDocument_Baseline);

void BM_ParseRewardReply(benchmark::State& state) {
    parse(state, kReward, 1);
}
// Uses Qt's own JSON parse of the same reply.
void BM_ParseRewardReply_Baseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(kReward));
}
BENCHMARK(BM_ParseRewardReply);
BENCHMARK(BM_ParseRewardReply_Baseline);

// Counts only answers whose netState is 0. The comparison adds 1 or 0.
class CountingDelegate : public Connection_Parser_Delegate {
public:
    void callBackWithConnectID(int, const QVariant& data, int netState) override {
        benchmark::DoNotOptimize(data);
        count += netState == 0;
    }
    int count = 0;
};

constexpr int kSends = 1000;

// Each timed iteration sends kSends requests for the URL "cached", which has a preset cached
// reply. No network traffic is expected.
void BM_CachedSends(benchmark::State& state) {
    QTemporaryDir dir; // an empty deployment of its own: nothing of this machine's is read
    platform::Deployment deployment(dir.filePath("deployment.plist"));
    platform::ScopedShared<platform::Deployment> scope(deployment);
    NetController net;
    const QVariantMap cached{{"code", "0"}};
    // The map key matches the URL string passed to each send below.
    net.setCacheData({{"cached", cached}});
    // The same delegate is handed to every send through CallBackDelegate::owned, so one counter
    // sees all answers.
    auto delegate = std::make_shared<CountingDelegate>();
    for (auto _ : state) {
        for (int i = 0; i < kSends; ++i)
            net.sendRequestWithIDURLType(i, "cached", {}, {}, CallBackDelegate::owned(delegate),
                                         false, {});
        // Runs the objects queued with deleteLater inside the timed region, so their cleanup is
        // counted and they do not pile up across iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // With 3 iterations, the count must reach 3000. A single missing or non-zero-state answer
    // marks the run as skipped.
    if (delegate->count != kSends * int(state.iterations()))
        state.SkipWithError("a send was not answered from the cache");
}
// Times only the delegate calls the cached path would make: 1000 virtual calls carrying the same
// cached value.
void BM_CachedSends_Baseline(benchmark::State& state) {
    const QVariant cached = QVariantMap{{"code", "0"}};
    CountingDelegate delegate;
    Connection_Parser_Delegate* target = &delegate;
    for (auto _ : state) {
        // An opaque target: the virtual calls and their counting stay in the loop.
        benchmark::DoNotOptimize(target);
        for (int i = 0; i < kSends; ++i)
            target->callBackWithConnectID(i, cached, 0);
        // Makes the counter's writes count as done within each iteration.
        benchmark::ClobberMemory();
    }
    if (delegate.count != kSends * int(state.iterations()))
        state.SkipWithError("a call was not counted");
}
BENCHMARK(BM_CachedSends)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedSends_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
