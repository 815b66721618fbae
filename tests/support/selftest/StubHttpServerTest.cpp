// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StubHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Header names are stored lowercased and header() lowercases its argument, so lookups ignore case.
struct Result {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

// Sends one request and waits for its end, running this thread's events.
Result send(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
            const QByteArray& body = {}, const HttpHeaders& headers = {}) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The reply is owned here and deleted on return. qWaitFor runs this thread's events for up to
    // 10 s. status stays 0 when no HTTP status arrived, as on a dropped connection.
    std::unique_ptr<QNetworkReply> reply(
        manager.sendCustomRequest(request, method, body.isNull() ? QByteArray() : body));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    Result result;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    return result;
}

// A POST reply with an extra header and a reply for any method on /any are scripted. Unscripted
// paths, and scripted paths under another method, get 404. Every request is recorded in order, the
// 404 ones included.
TEST(StubHttpServer, AnswersScriptedRepliesAndRecordsEveryRequest) {
    StubHttpServer server;
    ASSERT_TRUE(server.start());
    StubReply created = StubReply::with(201, "<ok/>", "text/xml");
    created.headers.append(qMakePair(QByteArray("X-Trace"), QByteArray("t1")));
    server.setReply("POST", "/cmd", created);
    server.setReply("*", "/any", StubReply::with(200, "any"));

    QNetworkAccessManager manager;
    const Result posted = send(manager, "POST", server.url("/cmd?a=1&b=%E5%AF%86"), "k=v",
                               {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(posted.error, QNetworkReply::NoError);
    EXPECT_EQ(posted.status, 201);
    EXPECT_EQ(posted.body, "<ok/>");
    EXPECT_EQ(posted.header("X-Trace"), "t1");
    EXPECT_EQ(send(manager, "DELETE", server.url("/any")).body, "any");
    EXPECT_EQ(send(manager, "GET", server.url("/missing")).status, 404);
    EXPECT_EQ(send(manager, "GET", server.url("/cmd")).status, 404); // scripted for POST only

    const QList<StubRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/cmd");
    EXPECT_EQ(requests[0].query, "a=1&b=%E5%AF%86");
    EXPECT_EQ(requests[0].queryItems().queryItemValue("b", QUrl::FullyDecoded), u"密");
    EXPECT_EQ(requests[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "k=v");
    EXPECT_EQ(requests[1].method, "DELETE");
    // 2 for /cmd counts the POST and the GET that got 404, so hits counts requests, not matched
    // replies.
    EXPECT_EQ(server.hits("/cmd"), 2);
    EXPECT_EQ(server.hits("/any"), 1);
    EXPECT_EQ(server.hits("/never"), 0);
}

TEST(StubHttpServer, SendsChunksDelaysAndDrops) {
    StubHttpServer server;
    ASSERT_TRUE(server.start());
    StubReply chunked;
    chunked.chunks = {"<a>", "", "b</a>"}; // the empty one must not end the body
    // 30 between chunks and 30 before the reply; the body must still arrive whole and marked as
    // chunked.
    chunked.chunkPauseMs = 30;
    chunked.delayMs = 30;
    server.setReply("GET", "/chunked", chunked);
    StubReply dropBefore;
    dropBefore.drop = StubReply::Drop::BeforeHeaders;
    server.setReply("GET", "/drop-before", dropBefore);
    StubReply dropAfter = StubReply::with(200, "never sent");
    dropAfter.drop = StubReply::Drop::AfterHeaders;
    server.setReply("GET", "/drop-after", dropAfter);

    QNetworkAccessManager manager;
    const Result whole = send(manager, "GET", server.url("/chunked"));
    EXPECT_EQ(whole.error, QNetworkReply::NoError);
    EXPECT_EQ(whole.body, "<a>b</a>");
    EXPECT_EQ(whole.header("Transfer-Encoding"), "chunked");
    // Dropping before headers must error. Dropping after headers must error with no body, although
    // the reply has one scripted.
    EXPECT_NE(send(manager, "GET", server.url("/drop-before")).error, QNetworkReply::NoError);
    const Result cut = send(manager, "GET", server.url("/drop-after"));
    EXPECT_NE(cut.error, QNetworkReply::NoError);
    EXPECT_TRUE(cut.body.isEmpty());
}

// A held request gets no answer: waitForHits proves it arrived, and after 50 ms it is still
// pending. Stopping the server must end it with an error.
TEST(StubHttpServer, HeldRequestEndsWhenTheServerStops) {
    StubHttpServer server;
    ASSERT_TRUE(server.start());
    StubReply held;
    held.hold = true;
    server.setReply("GET", "/held", held);

    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(server.url("/held"))));
    ASSERT_TRUE(server.waitForHits("/held", 1));
    QTest::qWait(50);
    EXPECT_FALSE(reply->isFinished());
    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
}

// Reads from a blocking socket until `text` has arrived.
QByteArray readUntil(QTcpSocket& socket, const QByteArray& text) {
    QByteArray data;
    while (!data.contains(text) && socket.waitForReadyRead(5000))
        data += socket.readAll();
    return data;
}

// The client uses only blocking waits on the test thread, so the server must answer without this
// thread running an event loop.
TEST(StubHttpServer, ServesABlockingClientOnTheTestThread) {
    StubHttpServer server;
    ASSERT_TRUE(server.start());
    server.setReply("PUT", "/upload", StubReply::with(200, "stored"));
    server.setReply("GET", "/next", StubReply::with(200, "second"));

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("PUT /upload HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                 "Content-Length: 5\r\n\r\n");
    // Expect: 100-continue must get the interim 100 Continue before the body is sent.
    EXPECT_EQ(readUntil(socket, "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    // The body, then a second request on the same connection, sent at once.
    socket.write("hello"
                 "GET /next HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const QByteArray replies = readUntil(socket, "second");
    EXPECT_TRUE(replies.startsWith("HTTP/1.1 200 OK\r\n")) << replies.constData();
    // "stored" is 6 bytes, hence Content-Length 6; the second reply carries Connection: close
    // before its body.
    EXPECT_TRUE(replies.contains("Content-Length: 6\r\n\r\nstored"));
    EXPECT_TRUE(replies.endsWith("Connection: close\r\n\r\nsecond")) << replies.constData();
    // After Connection: close, the socket must be closed already or close within 5 s.
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState ||
                socket.waitForDisconnected(5000));
    // Two requests are recorded: the 100 Continue exchange does not count as one, and the first
    // body is the 5 bytes sent after it.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).body, "hello");
}

// Performs a TLS handshake with the server under this process's default configuration.
bool handshakeSucceeds(const StubHttpServer& server) {
    // waitForEncrypted fails when the server's certificate does not verify under the process's
    // default SSL configuration.
    QSslSocket socket;
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    return socket.waitForEncrypted(10000);
}

// Without the test CA the handshake fails; trustTestCa changes the process default, after which
// raw handshakes and QNetworkAccessManager succeed over https. The original default is put back at
// the end.
TEST(StubHttpServer, TlsNeedsTheTestCaAndThenServesRequests) {
    StubHttpServer server(StubHttpServer::Mode::Tls);
    ASSERT_TRUE(server.start());
    server.setReply("GET", "/secure", StubReply::with(200, "over tls"));
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();

    EXPECT_FALSE(handshakeSucceeds(server));

    ASSERT_TRUE(StubHttpServer::trustTestCa());
    EXPECT_TRUE(handshakeSucceeds(server));
    QNetworkAccessManager manager;
    const Result result = send(manager, "GET", server.url("/secure"));
    EXPECT_EQ(result.error, QNetworkReply::NoError);
    EXPECT_EQ(result.body, "over tls");
    EXPECT_EQ(server.url("/secure").scheme(), "https");

    QSslConfiguration::setDefaultConfiguration(original);
}

} // namespace
