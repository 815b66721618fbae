// SPDX-License-Identifier: GPL-3.0-or-later
// The request class: its host check over reachability flags, the map of transfer failures and
// its time-out against a server on loopback.
#include "VuDOZAD/KXHttpRequest.h"

#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/KXReachabilityProbe.h"
#include "VuDOZAD/KXUrlError.h"
#include "support/LogCapture.h"
#include "support/StreamingHttpServer.h"
#include "support/StubHttpServer.h"
#include "support/TempUserDefaults.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <cerrno>
#include <curl/curl.h>

#include <gtest/gtest.h>

namespace {

class FixedProbe : public KXReachabilityProbe {
public:
    std::optional<unsigned> answer;
    std::optional<unsigned> flags(const QString&) override { return answer; }
};

TEST(KXHttpRequest, CanConnectToReadsTheFlags) {
    const struct {
        std::optional<unsigned> flags;
        bool expected;
    } cases[] = {
        {std::nullopt, false}, {0u, false},          {2u, true},  {1u, true},
        {2u | 4u, false},      {1u | 2u | 4u, true}, {4u, false}, {1u | 4u, true},
    };
    FixedProbe probe;
    platform::ScopedShared<KXReachabilityProbe> scope(probe);
    for (const auto& c : cases) {
        probe.answer = c.flags;
        EXPECT_EQ(KXHttpRequest::canConnectTo("example.test"), c.expected)
            << (c.flags ? int(*c.flags) : -1);
    }
}

// Host names are never resolved in tests (no name server may be asked), so the map from
// libcurl's results is checked as a table; the loopback failures run for real elsewhere.
TEST(KXHttpRequest, TransferFailuresMapToPlatformCodes) {
    const struct {
        int curl;
        long osErrno;
        bool network;
        std::optional<int> code;
    } cases[] = {
        {CURLE_OPERATION_TIMEDOUT, 0, true, -1001},
        {CURLE_COULDNT_RESOLVE_HOST, 0, true, -1003},
        {CURLE_COULDNT_RESOLVE_HOST, 0, false, -1009},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, true, -1004},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, true, -1009},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, false, -1009},
        {CURLE_SEND_ERROR, 0, true, -1005},
        {CURLE_RECV_ERROR, 0, true, -1005},
        {CURLE_URL_MALFORMAT, 0, true, -1000},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, true, -1002},
        {CURLE_TOO_MANY_REDIRECTS, 0, true, -1007},
        {CURLE_GOT_NOTHING, 0, true, std::nullopt},
        {CURLE_SSL_CONNECT_ERROR, 0, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KXUrlError::fromCurl(c.curl, c.osErrno, c.network), c.code) << c.curl;
}

TEST(KXHttpRequest, TimeOutBoundsTheWholeExchange) {
    TempUserDefaults settings;
    settings->setValue("Account/TimeoutSeconds", 1);
    StubHttpServer server;
    ASSERT_TRUE(server.start());
    // Always making progress, never done within the time-out: a byte every 200 ms for 4 s.
    StubReply drip = StubReply::with(200, {});
    drip.chunks = QList<QByteArray>(20, "1");
    drip.chunkPauseMs = 200;
    server.setReply("GET", "/drip", drip);
    server.setReply("GET", "/whole", StubReply::with(200, "<rsp><result>1</result></rsp>"));

    KXHttpRequest dripping(server.url("/drip"));
    dripping.startSynchronous();
    ASSERT_TRUE(dripping.error());
    EXPECT_EQ(dripping.error()->code, KXUrlError::TimedOut);
    EXPECT_TRUE(dripping.responseString().isNull());

    KXHttpRequest whole(server.url("/whole"));
    whole.startSynchronous();
    EXPECT_FALSE(whole.error());
    EXPECT_EQ(whole.responseString(), "<rsp><result>1</result></rsp>");
}

// A reply that never ends: past the cap the transfer stops at once, unread, with one warning
// naming the address without its query values; one still arriving at the time-out times out.
// Either way the connection closes having taken no more than the cap and the sockets' buffers.
TEST(KXHttpRequest, EndlessRepliesEndWithinTheCapAndTheTimeOut) {
    using Behaviour = StreamingHttpServer::Behaviour;
    constexpr qint64 kCap = 256 * 1024;
    constexpr qint64 kReadSlack = 256 * 1024; // libcurl's own buffers
    TempUserDefaults settings;
    settings->setValue("Account/TimeoutSeconds", 1);
    settings->setValue("Account/MaxReplyBytes", kCap);
    const struct {
        const char* name;
        Behaviour behaviour;
        int pauseMs;
        bool timesOut;
    } cases[] = {
        {"endless chunked, fast", Behaviour::ChunkedFast, 0, false},
        {"endless without length, fast", Behaviour::UnframedFast, 0, false},
        {"a gibibyte with its length", Behaviour::LengthFast, 0, false},
        {"steady, slower than the cap", Behaviour::Steady, 20, true},
        {"a byte at a time", Behaviour::Drip, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingHttpServer server(c.behaviour, c.pauseMs);
        ASSERT_TRUE(server.start());
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        QUrl address = server.url("/httpservice");
        address.setQuery("cmd=sdkgetuserinfo&sign=made-up-signature");
        KXHttpRequest request(address);
        request.startSynchronous();
        EXPECT_LT(clock.elapsed(), c.timesOut ? 3000 : 2000);
        EXPECT_TRUE(request.responseString().isNull());
        EXPECT_EQ(request.error().has_value(), c.timesOut);
        if (c.timesOut) {
            EXPECT_EQ(request.error()->code, KXUrlError::TimedOut);
        }
        EXPECT_TRUE(waitUntil([&] { return server.clientClosed(); }, 2000));
        EXPECT_LE(server.bytesSent(), server.mostSentTo(kCap + kReadSlack));
        const QStringList warned = log.lines().filter("bytes: dropped unread");
        ASSERT_EQ(warned.size(), c.timesOut ? 0 : 1) << log.lines().join('\n').toStdString();
        if (!c.timesOut) {
            EXPECT_TRUE(warned.first().contains(server.url("/httpservice").toString()));
            EXPECT_TRUE(warned.first().contains(QString::number(kCap)));
        }
        log.expectNeverContains("made-up-signature");
    }
}

TEST(KXHttpRequest, SharedErrors) {
    EXPECT_EQ(KXHttpRequest::connectionFailedError().domain, "ASIHTTPRequestErrorDomain");
    EXPECT_EQ(KXHttpRequest::connectionFailedError().code, 0);
    EXPECT_EQ(KXHttpRequest::connectionFailedError().description, "connection failed!!!");
    EXPECT_EQ(KXHttpRequest::notReachableError().code, 1);
    EXPECT_EQ(KXHttpRequest::notReachableError().description, "The connection is not reachable!!!");
}

} // namespace
