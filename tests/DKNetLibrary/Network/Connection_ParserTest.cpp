// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/Network/Connection_Parser.h"
#include "DKNetLibrary/Network/NetState.h"

#include "NetTestEnvironment.h"
#include "RecordingDelegate.h"
#include "support/LogCapture.h"
#include "support/NetworkPorts.h"
#include "support/StreamingHttpServer.h"
#include "support/StubHttpServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets a started stub server, a fresh net environment and an empty recording delegate.
class Request : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is made only after the server is up, and a failed start aborts the test.
        ASSERT_TRUE(server.start());
        env = std::make_unique<NetTestEnvironment>();
    }

    // Defaults: no body, no headers, parsing on, data type 0; the delegate is passed weakly, and
    // connectID tells the results apart.
    void send(int connectID, const QString& url, const QString& body = {},
              const QVariantMap& headers = {}, bool parse = true, int dataType = 0) {
        env->net().sendRequestWithID(connectID, url, body, headers, parse, dataType,
                                     CallBackDelegate::weak(&delegate), false, {});
    }
    QString url(const QString& path) const { return server.url(path).toString(); }

    StubHttpServer server;
    std::unique_ptr<NetTestEnvironment> env;
    RecordingDelegate delegate;
};

// One request shape, with the method and Content-Type the stub server is expected to receive.
struct MethodCase {
    const char* name;
    QString body;
    QVariantMap headers;
    QByteArray method;
    QByteArray contentType;
};

class Methods : public Request, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(Methods, BodyDecidesTheMethodAndIsSentAsUtf8) {
    const MethodCase& c = GetParam();
    // "*" answers any method at /m, so the reply does not depend on which method the client picks.
    server.setReply("*", "/m", StubReply::with(200, "<r/>", "text/xml"));
    send(1, url("/m"), c.body, c.headers);
    ASSERT_TRUE(delegate.waitForResults(1));
    EXPECT_EQ(delegate.states(), QList<int>{NetStateSuccess});
    const QList<StubRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().method, c.method);
    // The body arrives as UTF-8 bytes, so the non-ASCII characters in the form case must survive
    // exactly.
    EXPECT_EQ(requests.first().body, c.body.toUtf8());
    // An empty expected value means the request carried no Content-Type.
    EXPECT_EQ(requests.first().header("Content-Type"), c.contentType);
    for (auto it = c.headers.cbegin(); it != c.headers.cend(); ++it)
        EXPECT_EQ(requests.first().header(it.key().toUtf8()), it.value().toString().toUtf8());
}

// A null or empty body gives GET and a non-empty body gives POST; a caller's Content-Type replaces
// the form type, and the number 5 goes out as the header text "5".
INSTANTIATE_TEST_SUITE_P(
    Cases, Methods,
    ::testing::Values(
        MethodCase{"NullBody", QString(), {}, "GET", QByteArray()},
        MethodCase{"EmptyBody", QString(""), {}, "GET", QByteArray()},
        MethodCase{
            "FormBody", "phone=1&name=中文", {}, "POST", "application/x-www-form-urlencoded"},
        MethodCase{"OwnContentType",
                   "{}",
                   {{"Content-Type", "application/json"}},
                   "POST",
                   "application/json"},
        MethodCase{
            "ExtraHeaders", QString(), {{"X-Client", "dialer"}, {"X-N", 5}}, "GET", QByteArray()}),
    [](const auto& info) { return std::string(info.param.name); });

// The stub never answers, so the only result is the time-out, with no data.
TEST_F(Request, HeldReplyTimesOutOnceAndALateFinishIsDropped) {
    StubReply hold;
    hold.hold = true;
    server.setReply("GET", "/held", hold);
    send(1, url("/held"));
    ASSERT_TRUE(delegate.waitForResults(1));
    EXPECT_EQ(delegate.states(), QList<int>{NetStateTimeout});
    EXPECT_FALSE(delegate.results.first().data.isValid());
    // Closing the connection after the time-out must not produce a second result; the 300 ms wait
    // gives a late one time to show up.
    server.stop(); // closes the held connection
    QTest::qWait(300);
    EXPECT_EQ(delegate.results.size(), 1);
}

TEST_F(Request, ChunkedBodyShowsTheWholeBufferEachTime) {
    StubReply reply = StubReply::with(200, {}, "text/xml");
    reply.headers.append(qMakePair(QByteArray("X-Test"), QByteArray("v")));
    // Three chunks 100 ms apart, so the client sees the body at least twice before it is complete.
    reply.chunks = {"<r><a>1</a>", "<b>2</b>", "</r>"};
    reply.chunkPauseMs = 100;
    server.setReply("GET", "/chunked", reply);
    send(1, url("/chunked"));
    ASSERT_TRUE(delegate.waitForResults(1));
    const QByteArray whole = "<r><a>1</a><b>2</b></r>";
    ASSERT_FALSE(delegate.buffers.isEmpty());
    EXPECT_GE(delegate.buffers.size(), 2);
    // Each delivered buffer is a prefix of the whole body and longer than the one before it, so
    // every delivery carries all bytes so far, not only the new chunk.
    for (qsizetype i = 0; i < delegate.buffers.size(); ++i) {
        EXPECT_TRUE(whole.startsWith(delegate.buffers[i]));
        if (i > 0) {
            EXPECT_GT(delegate.buffers[i].size(), delegate.buffers[i - 1].size());
        }
    }
    EXPECT_EQ(delegate.buffers.last(), whole);
    EXPECT_EQ(delegate.statusCodes, QList<int>{200});
    EXPECT_EQ(delegate.headers.first().value("X-Test"), QVariant("v"));
    EXPECT_EQ(delegate.results.first().data,
              QVariant(QVariantMap{{"r", QVariantMap{{"a", "1"}, {"b", "2"}}}}));
}

TEST_F(Request, RepeatedHeaderFieldsAreJoined) {
    StubReply reply = StubReply::with(200, "<r/>", "text/xml");
    // Names compare case-insensitively: "X-Tag" and "x-tag" make one field with values joined by
    // ", " in arrival order.
    reply.headers +=
        HttpHeaders{{"X-Tag", "a"}, {"Cache-Control", "no-cache"}, {"X-Tag", "b"},
                    {"x-tag", "c"}, {"Set-Cookie", "s=1"},         {"Set-Cookie", "t=2"}};
    server.setReply("GET", "/h", reply);
    send(1, url("/h"));
    ASSERT_TRUE(delegate.waitForResults(1));
    ASSERT_EQ(delegate.headers.size(), 1);
    const QVariantMap header = delegate.headers.first();
    // One entry per field, whichever spelling of its name came last.
    QStringList tags;
    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        // The key's spelling is not fixed, so this matches any spelling; exactly one entry must
        // exist.
        if (it.key().compare("x-tag", Qt::CaseInsensitive) == 0)
            tags.append(it.value().toString());
    }
    EXPECT_EQ(tags, QStringList{"a, b, c"});
    EXPECT_EQ(header.value("Set-Cookie"), QVariant("s=1, t=2"));
    EXPECT_EQ(header.value("Cache-Control"), QVariant("no-cache"));
}

TEST_F(Request, RedirectIsFollowedAndTheFinalResponseReported) {
    StubReply moved = StubReply::with(302, {}, "text/plain");
    // An absolute Location on the same stub server.
    moved.headers.append(qMakePair(QByteArray("Location"), server.url("/final").toEncoded()));
    server.setReply("GET", "/moved", moved);
    server.setReply("GET", "/final", StubReply::with(200, "<r>here</r>", "text/xml"));
    send(1, url("/moved"));
    ASSERT_TRUE(delegate.waitForResults(1));
    EXPECT_EQ(delegate.states(), QList<int>{NetStateSuccess});
    EXPECT_EQ(delegate.results.first().data, QVariant(QVariantMap{{"r", "here"}}));
    // Only the final 200 reaches the delegate; the 302 is never reported.
    EXPECT_EQ(delegate.statusCodes, QList<int>{200});
}

TEST_F(Request, ConnectionFailuresReportNetStateOne) {
    // Announces 100 body bytes, sends three, then drops the connection.
    StubReply dropped = StubReply::with(200, "<r>", "text/xml");
    dropped.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("100")));
    dropped.drop = StubReply::Drop::AfterHeaders;
    server.setReply("GET", "/dropped", dropped);
    StubReply early;
    early.drop = StubReply::Drop::BeforeHeaders;
    server.setReply("GET", "/early", early);
    // A free port with nothing listening on it, so the connection is refused.
    const quint16 closed = freePort(QHostAddress::LocalHost, Transport::Tcp);
    StubHttpServer tls(StubHttpServer::Mode::Tls); // its CA is not trusted here
    ASSERT_TRUE(tls.start());
    tls.setReply("GET", "/", StubReply::with(200, "<r/>", "text/xml"));

    // Six ways to fail: a truncated body, a drop before headers, a refused port, an untrusted
    // certificate, a host with a space, and an empty URL.
    const QStringList urls = {url("/dropped"),
                              url("/early"),
                              QStringLiteral("http://127.0.0.1:%1/").arg(closed),
                              tls.url("/").toString(),
                              "http://exa mple/",
                              ""};
    LogCapture log;
    for (int i = 0; i < urls.size(); ++i)
        send(i, urls[i]);
    ASSERT_TRUE(delegate.waitForResults(int(urls.size())));
    // The short extra wait lets any duplicate result arrive before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(delegate.results.size(), urls.size());
    EXPECT_EQ(delegate.states(), QList<int>(urls.size(), NetStateFailed));
    // Each failure writes the failure log line exactly once.
    EXPECT_EQ(log.lines().filter("请求网络出现问题").size(), urls.size());
    // The TLS handshake fails before any request reaches the handler.
    EXPECT_EQ(tls.hits("/"), 0);
}

// A body past the settings' "maxReplyBytes" ends the request as one failure, parsed nowhere,
// and the buffer never grows past the cap while the server goes on sending.
TEST(ReplyCap, BodyPastTheCapIsOneFailure) {
    constexpr int kCap = 64 * 1024;
    constexpr int kChunk = 4096;
    // "<r>" and "</r>" are seven bytes, so size − 7 filler bytes make a document of exactly size
    // bytes: kCap gives 65,536.
    const auto document = [](qsizetype size) { return "<r>" + QByteArray(size - 7, 'a') + "</r>"; };
    const struct {
        const char* name;
        qsizetype size;
        bool chunked;
        int state;
    } cases[] = {
        {"exactly the cap", kCap, false, NetStateSuccess},
        {"one byte past, with its length", kCap + 1, false, NetStateFailed},
        {"streamed far past", 200 * kChunk, true, NetStateFailed},
    };
    StubHttpServer server;
    ASSERT_TRUE(server.start());
    // A 30 s time-out, far longer than any case here, so a failure can only come from the cap.
    NetTestEnvironment env({{"maxReplyBytes", kCap}, {"requestTimeout", 30}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = document(c.size);
        StubReply reply = StubReply::with(200, c.chunked ? QByteArray() : body, "text/xml");
        // The streamed case is cut into 4,096-byte chunks, 200 of them for 819,200 bytes.
        for (qsizetype at = 0; c.chunked && at < body.size(); at += kChunk)
            reply.chunks.append(body.mid(at, kChunk));
        server.setReply("GET", "/big", reply);
        RecordingDelegate delegate;
        LogCapture log;
        env.net().sendRequestWithID(1, server.url("/big").toString(), {}, {}, true, 0,
                                    CallBackDelegate::weak(&delegate), false, {});
        ASSERT_TRUE(delegate.waitForResults(1));
        // Waits past the first result so a second one would be counted.
        QTest::qWait(100);
        ASSERT_EQ(delegate.results.size(), 1);
        EXPECT_EQ(delegate.results.first().netState, c.state);
        for (const QByteArray& buffer : delegate.buffers)
            EXPECT_LE(buffer.size(), kCap);
        if (c.state == NetStateFailed) {
            EXPECT_FALSE(delegate.results.first().data.isValid());
            // A capped reply is never handed to the parser, so the parse log line must be absent.
            EXPECT_TRUE(log.lines().filter("数据解析").isEmpty());
        }
    }

    // A local file is held to the same cap.
    RecordingDelegate delegate;
    // A file one byte past the cap fails without delivering any partial buffer.
    env.net().sendRequestWithIDFilePath(2, env.writeFile("big.xml", document(kCap + 1)), 0,
                                        CallBackDelegate::weak(&delegate), false, {});
    ASSERT_TRUE(delegate.waitForResults(1));
    EXPECT_EQ(delegate.states(), QList<int>{NetStateFailed});
    EXPECT_TRUE(delegate.buffers.isEmpty());
}

// A server that never ends its reply: past the cap the request fails at once, and the request's
// time-out ends it while bytes keep coming below the cap. Either way the connection closes
// and the client takes no more than the cap and what the sockets between can hold, even while
// its main thread is too busy to read (the fast server then stalls on full sockets).
TEST(ReplyCap, EndlessRepliesEndWithinTheCapAndTheTimeOut) {
    using Behaviour = StreamingHttpServer::Behaviour;
    constexpr int kCap = 256 * 1024;
    // Added to the cap to get the ceiling the server may have sent, allowing for buffering below
    // the parser.
    constexpr qint64 kReadSlack = 256 * 1024; // the loading layer's own buffers
    const struct {
        const char* name;
        Behaviour behaviour;
        int pauseMs;
        int state;
    } cases[] = {
        {"endless chunked, fast", Behaviour::ChunkedFast, 0, NetStateFailed},
        {"endless without length, fast", Behaviour::UnframedFast, 0, NetStateFailed},
        {"a gibibyte with its length", Behaviour::LengthFast, 0, NetStateFailed},
        {"steady, slower than the cap", Behaviour::Steady, 20, NetStateTimeout},
        {"a byte at a time", Behaviour::Drip, 200, NetStateTimeout},
    };
    // A 1 s time-out ends the slow cases, which never reach the cap.
    NetTestEnvironment env({{"maxReplyBytes", kCap}, {"requestTimeout", 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingHttpServer server(c.behaviour, c.pauseMs);
        ASSERT_TRUE(server.start());
        RecordingDelegate delegate;
        LogCapture log;
        const qint64 ceiling = server.mostSentTo(kCap + kReadSlack);
        bool stalled = true;
        // Only for the fast servers: queued on the event loop, it runs once events are processed
        // after the send and keeps the main thread busy until the server stalls at the ceiling, so
        // the client cannot read meanwhile.
        if (c.pauseMs == 0)
            QTimer::singleShot(0, [&] { stalled = server.waitForStall(ceiling); });
        QElapsedTimer clock;
        clock.start();
        env.net().sendRequestWithID(1, server.url("/endless").toString(), {}, {}, true, 0,
                                    CallBackDelegate::weak(&delegate), false, {});
        ASSERT_TRUE(delegate.waitForResults(1, 4000));
        EXPECT_TRUE(stalled);
        // Within 2 s of the cap's first pass or of the 1 s time-out.
        EXPECT_LT(clock.elapsed(), c.state == NetStateTimeout ? 3000 : 2000);
        EXPECT_EQ(delegate.states(), QList<int>{c.state});
        EXPECT_FALSE(delegate.results.first().data.isValid());
        // The client must close the connection itself, since the server never ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientClosed(); }, 2000));
        EXPECT_LE(server.bytesSent(), ceiling);
        QTest::qWait(100);
        EXPECT_EQ(delegate.results.size(), 1);
        // One connection means the failed request was not retried.
        EXPECT_EQ(server.connections(), 1);
        for (const QByteArray& buffer : delegate.buffers)
            EXPECT_LE(buffer.size(), kCap);
        // The "dropped unparsed" line appears only when the cap ended the request, not on a
        // time-out.
        EXPECT_EQ(log.lines().filter("bytes: dropped unparsed").size(),
                  c.state == NetStateFailed ? 1 : 0);
    }
}

// A small gzip body that inflates past the cap and the loading layer's own bomb check, from a
// server that then holds the connection: the request fails at once, not at its time-out.
TEST(ReplyCap, AGzipBombFailsAtOnce) {
    // A 60 s time-out with a 20 s wait: a failure inside that wait shows the size check ended the
    // request, not the time-out.
    NetTestEnvironment env({{"requestTimeout", 60}});
    StreamingHttpServer bomb(StreamingHttpServer::Behaviour::GzipBomb);
    ASSERT_TRUE(bomb.start());
    RecordingDelegate delegate;
    LogCapture log;
    env.net().sendRequestWithID(1, bomb.url("/config.xml").toString(), {}, {}, true, 0,
                                CallBackDelegate::weak(&delegate), false, {});
    ASSERT_TRUE(delegate.waitForResults(1, 20000));
    EXPECT_EQ(delegate.states(), QList<int>{NetStateFailed});
    EXPECT_TRUE(QTest::qWaitFor([&] { return bomb.clientClosed(); }, 2000));
    const QStringList warnings = log.lines().filter("broke off");
    // On a mismatch the whole captured log is printed.
    ASSERT_EQ(warnings.size(), 1) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(warnings.first().contains(bomb.url("/config.xml").toString()));
}

// Without a "maxReplyBytes" setting a request takes the library default, which is at least 1 MiB.
TEST(ReplyCap, DefaultsToAFewMebibytes) {
    NetTestEnvironment env;
    const auto request = Connection_Parser::initWithTag(&env.net(), 0, 1, "customUrlType", true,
                                                        "http://127.0.0.1/", {}, {}, {});
    EXPECT_EQ(request->maxReplyBytes(), Connection_Parser::kDefaultMaxReplyBytes);
    EXPECT_GE(Connection_Parser::kDefaultMaxReplyBytes, 1024 * 1024);
}

// Success or failure comes from the body, not the status: 404 and 500 with a parsable body both
// succeed, and the status is still reported.
TEST_F(Request, StatusDecidesNothing) {
    for (int status : {404, 500}) {
        // The delegate keeps results across rounds, so both lists are cleared before each status.
        delegate.results.clear();
        delegate.statusCodes.clear();
        server.setReply("GET", "/s", StubReply::with(status, "<r><code>9</code></r>", "text/xml"));
        send(1, url("/s"));
        ASSERT_TRUE(delegate.waitForResults(1));
        EXPECT_EQ(delegate.states(), QList<int>{NetStateSuccess});
        EXPECT_EQ(delegate.results.first().data,
                  QVariant(QVariantMap{{"r", QVariantMap{{"code", "9"}}}}));
        EXPECT_EQ(delegate.statusCodes, QList<int>{status});
    }
}

TEST_F(Request, RawDeliveryWithoutParsing) {
    server.setReply("GET", "/raw", StubReply::with(200, "<r/>", "text/xml"));
    LogCapture log;
    // Results may arrive in any order, so they are matched by connectID below.
    send(1, url("/raw"), {}, {}, false, 0); // no parse wanted
    send(2, url("/raw"), {}, {}, true, 2);  // a data type that is neither XML nor JSON
    // JSON is expected but XML arrives: a parse error that still carries the raw bytes and logs
    // the JSON error line once.
    send(3, url("/raw"), {}, {}, true, 1);  // JSON expected, XML received
    ASSERT_TRUE(delegate.waitForResults(3));
    QMap<int, NetResult> byID;
    for (const NetResult& result : delegate.results)
        byID.insert(result.connectID, result);
    for (int id : {1, 2}) {
        EXPECT_EQ(byID[id].netState, NetStateRawData);
        EXPECT_EQ(byID[id].data.toByteArray(), QByteArray("<r/>"));
    }
    EXPECT_EQ(byID[3].netState, NetStateParseError);
    EXPECT_EQ(byID[3].data.toByteArray(), QByteArray("<r/>"));
    EXPECT_TRUE(log.lines().filter("解析成功").isEmpty());
    EXPECT_EQ(
        log.lines().filter("connectID:3__urlType:customUrlType 返回的json数据解析错误！").size(),
        1);
}

struct CacheCase {
    const char* name;
    QString rule;
    QByteArray reply;
    // 2 means both requests reached the server, so nothing was stored.
    int hitsAfterTwo; // 1: the second request was answered from the cache
};

class CacheRules : public ::testing::TestWithParam<CacheCase> {};

// The interface "reward" maps to api/reward as JSON on the "prd" server; the cases show that a
// "path=value" rule matches text only (0 is not "0"), "/" walks into nested objects, "YES" stores
// any dictionary but not an array, and a missing, empty or "="-less rule stores nothing.
TEST_P(CacheRules, StoreOnlyADictionaryThatMatches) {
    const CacheCase& c = GetParam();
    StubHttpServer server;
    ASSERT_TRUE(server.start());
    server.setReply("GET", "/api/reward", StubReply::with(200, c.reply, "application/json"));
    QVariantMap entry{{"urlString", "api/reward"}, {"dataType", 1}, {"noParser", false}};
    if (!c.rule.isNull())
        entry.insert("cache", c.rule);
    NetTestEnvironment env({{"serverAddress", QVariantMap{{"prd", server.url("").toString()}}},
                            {"serverInterface", QVariantMap{{"reward", entry}}}});
    RecordingDelegate delegate;
    for (int i = 1; i <= 2; ++i) {
        env.net().sendRequestWithIDURLType(i, "reward", {}, {}, CallBackDelegate::weak(&delegate),
                                           false, {});
        ASSERT_TRUE(delegate.waitForResults(i));
    }
    EXPECT_EQ(server.hits("/api/reward"), c.hitsAfterTwo);
    // The cache holds "reward" exactly when the second request was answered from it.
    EXPECT_EQ(env.net().cacheData().contains("reward"), c.hitsAfterTwo == 1);
    // A cached answer must equal the one the server gave.
    EXPECT_EQ(delegate.results[0].data, delegate.results[1].data);
    // Removing by URL type must leave the cache empty.
    env.net().removeCacheWithURLType("reward");
    EXPECT_TRUE(env.net().cacheData().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CacheRules,
    ::testing::Values(CacheCase{"PathMatches", "code=0", "{\"code\":\"0\"}", 1},
                      CacheCase{"PathDiffers", "code=0", "{\"code\":\"1\"}", 2},
                      CacheCase{"NestedPath", "data/code=0", "{\"data\":{\"code\":\"0\"}}", 1},
                      CacheCase{"NumberNotText", "code=0", "{\"code\":0}", 2},
                      CacheCase{"RuleWithoutEquals", "code", "{\"code\":\"0\"}", 2},
                      CacheCase{"Yes", "YES", "{\"a\":\"b\"}", 1},
                      CacheCase{"YesOnAnArray", "YES", "[1,2]", 2},
                      CacheCase{"NoRule", QString(), "{\"code\":\"0\"}", 2},
                      CacheCase{"EmptyRule", "", "{\"code\":\"0\"}", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Request, ForceStoppingAWaitingRequestMakesNoConnection) {
    StubReply hold;
    hold.hold = true;
    server.setReply("GET", "/held", hold);
    server.setReply("GET", "/third", StubReply::with(200, "<r/>", "text/xml"));
    env->net().setIsLog(true);
    // Two requests the server holds open, then a third.
    send(1, url("/held"));
    send(2, url("/held"));
    send(3, url("/third"));
    // Captures only what the removal logs.
    LogCapture log;
    env->net().removeRequestWithConnect(3, &delegate);
    // The removal is reported to the delegate at once, with NetStateRemoved, and without waiting
    // on the event loop.
    EXPECT_EQ(delegate.connectIDs(), QList<int>{3});
    EXPECT_EQ(delegate.states(), QList<int>{NetStateRemoved});
    const QStringList lines = log.lines();
    const auto indexOf = [&](const QString& text) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return qsizetype(-1);
    };
    const qsizetype removed = indexOf("请求 connectID:3__urlTypecustomUrlType请求被移除");
    const qsizetype stopped = indexOf("请求connectID:3__urlType:customUrlType请求停止");
    ASSERT_GE(removed, 0);
    // The removal line must come before the stop line.
    EXPECT_GT(stopped, removed);
    QTest::qWait(200);
    // The removed request never reached the server, and the two held ones still count as running.
    EXPECT_EQ(server.hits("/third"), 0);
    EXPECT_EQ(env->net().runningRequest(), 2);
    // Ends the held requests before the fixture is torn down.
    env->net().removeAllRequest();
}

TEST_F(Request, FileIsReadThroughTheQueue) {
    const QString present = env->writeFile("doc.xml", "<r><a>1</a></r>");
    int blockCalls = 0;
    env->net().sendRequestWithIDFilePath(1, present, 0, CallBackDelegate::weak(&delegate), false,
                                         [&](int, const QVariant&) { ++blockCalls; });
    // The file is read later through the request queue, so the block has not run when the send
    // returns.
    EXPECT_EQ(blockCalls, 0); // never inside the send
    env->net().sendRequestWithIDFilePath(2, present + ".missing", 0,
                                         CallBackDelegate::weak(&delegate), false, {});
    ASSERT_TRUE(delegate.waitForResults(2));
    EXPECT_EQ(blockCalls, 1);
    EXPECT_EQ(delegate.connectIDs(), QList<int>({1, 2}));
    // Results keep send order; the missing file fails, and no HTTP status is reported for either
    // file.
    EXPECT_EQ(delegate.states(), QList<int>({NetStateSuccess, NetStateFailed}));
    EXPECT_EQ(delegate.results.first().data, QVariant(QVariantMap{{"r", QVariantMap{{"a", "1"}}}}));
    EXPECT_EQ(delegate.buffers, QList<QByteArray>{"<r><a>1</a></r>"});
    EXPECT_TRUE(delegate.statusCodes.isEmpty());
}

TEST_F(Request, StepLogCarriesNoSecrets) {
    server.setReply("*", "/sign", StubReply::with(200, "<r>done</r>", "text/xml"));
    LogCapture log;
    // Secrets in the query, the body, the Authorization header and the cookie, plus the phone
    // number in the URL.
    send(1, url("/sign?phone=13800000000&signature=abcdef123"), "phone=1&sign=SECRETSIG",
         {{"Authorization", "Bearer TOKENXYZ"}, {"Cookie", "sid=COOKIEVAL"}});
    ASSERT_TRUE(delegate.waitForResults(1));
    EXPECT_EQ(delegate.states(), QList<int>{NetStateSuccess});
    // The real token still goes out on the wire; it is only kept out of the log.
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer TOKENXYZ");
    for (const char* secret : {"abcdef123", "SECRETSIG", "TOKENXYZ", "COOKIEVAL", "13800000000"})
        log.expectNeverContains(secret);
    // Every step of the request is logged exactly once, with header values shown as "…".
    for (const char* step :
         {"添加新的请求对象 connectID:1__urlType:customUrlType 到队列请求队列总数:1",
          "初始化请求对象 connectID:1__urlType:customUrlType",
          "请求的url是:", "请求对象 connectID:1__urlType:customUrlType发出",
          "请求 connectID:1__urlType:customUrlType添加请求头信息", "Key:Authorization    Value:…",
          "请求connectID:1__urlType:customUrlType请求输出数据:<r>done</r>",
          "返回的xml数据解析成功,数据是:"})
        EXPECT_EQ(log.lines().filter(step).size(), 1) << step;
}

} // namespace
