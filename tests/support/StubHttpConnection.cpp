// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StubHttpConnection.h"

#include "support/StubHttpScript.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {

// A buffer that passes this size (1 MiB) without a blank line aborts the connection.
constexpr qsizetype kMaxHeaderBytes = 1 << 20;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Any other status gets this generic phrase, e.g. "HTTP/1.1 418 Status".
        return "Status";
    }
}

bool hasHeader(const HttpHeaders& headers, const QByteArray& name) {
    // Names compare case-insensitively, so a script's "content-length" also suppresses the default
    // one.
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Decodes a chunked body starting at `from`; sets `end` past the final chunk. Nothing while
// incomplete.
std::optional<QByteArray> dechunk(const QByteArray& data, qsizetype from, qsizetype& end) {
    QByteArray body;
    qsizetype at = from;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // Chunk extensions after ';' are ignored, and the size is read as hex, so "1a;x=y" gives
        // 26.
        const qsizetype size =
            data.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return QByteArray(); // malformed: give up on the body
        at = lineEnd + 2;
        if (size == 0) {
            // The search starts at the size line's own CRLF, so "0\r\n\r\n" without trailers
            // matches at once. With trailers, the match is the blank line after them.
            const qsizetype trailerEnd = data.indexOf("\r\n\r\n", at - 2);
            if (trailerEnd < 0)
                return std::nullopt;
            end = trailerEnd + 4;
            return body;
        }
        // The chunk's data and its closing CRLF must both be buffered before the chunk is taken.
        if (data.size() < at + size + 2)
            return std::nullopt;
        body += data.mid(at, size);
        at += size + 2;
    }
}

} // namespace

StubHttpConnection::StubHttpConnection(QTcpSocket* socket, StubHttpScript& script, QObject* parent)
    : QObject(parent), socket_(socket), script_(script) {
    // The socket becomes a child and is deleted with this connection, which deletes itself once
    // the peer disconnects.
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &StubHttpConnection::readRequests);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Handles any bytes already buffered before the readyRead connection existed.
    readRequests();
}

void StubHttpConnection::readRequests() {
    buffer_ += socket_->readAll();
    // Answers one request at a time. Pipelined requests wait in buffer_ until finish() clears
    // busy_.
    while (!busy_) {
        const std::optional<StubRequest> request = takeRequest();
        if (!request)
            return;
        // Remembered for respond(), which then sends headers but no body.
        head_ = request->method == "HEAD";
        const StubReply reply = script_.answer(*request);
        busy_ = true;
        // A held request leaves busy_ set, so nothing after it on this connection is ever
        // answered.
        if (reply.hold)
            return; // answered never; closed when the server stops
        // The reply is copied into the timer, and with this as context the timer goes away with
        // the connection.
        QTimer::singleShot(reply.delayMs, this, [this, reply] { respond(reply); });
    }
}

std::optional<StubRequest> StubHttpConnection::takeRequest() {
    const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer_.size() > kMaxHeaderBytes)
            socket_->abort();
        return std::nullopt;
    }
    // Splitting on '\n' leaves a '\r' at each line end, which the trims remove.
    const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    StubRequest request;
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    // e.g. the target "/feed?a=1" gives path "/feed" and query "a=1".
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
    request.query = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or starting with one, are skipped.
        if (colon > 0)
            request.headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    qsizetype end = headerEnd + 4;
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        std::optional<QByteArray> body = dechunk(buffer_, end, end);
        if (!body)
            return awaitBody(request);
        request.body = *body;
    } else {
        // A missing Content-Length reads as 0, so a request without a body is complete at once.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer_.size() < end + length)
            return awaitBody(request);
        request.body = buffer_.mid(end, length);
        end += length;
    }
    // HTTP/1.0 closes unless asked to keep the connection.
    const QByteArray connection = request.header("Connection").toLower();
    // A reply closes the connection after any "Connection: close", and after HTTP/1.0 unless it
    // asked for "Connection: keep-alive".
    close_ =
        connection == "close" || (requestLine.value(2) == "HTTP/1.0" && connection != "keep-alive");
    // Only this request's bytes leave the buffer, so a pipelined next request stays for later.
    buffer_.remove(0, end);
    // Reset so the next request can get its own 100 Continue.
    continued_ = false;
    return request;
}

std::optional<StubRequest> StubHttpConnection::awaitBody(const StubRequest& request) {
    // A client that asked first (libcurl does for larger bodies) would otherwise wait a while.
    if (!continued_ && request.header("Expect").toLower() == "100-continue") {
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
        continued_ = true;
    }
    return std::nullopt;
}

void StubHttpConnection::respond(const StubReply& reply) {
    if (reply.drop == StubReply::Drop::BeforeHeaders) {
        // Closes without sending a single byte of the reply.
        socket_->disconnectFromHost();
        return;
    }
    const bool chunked = !reply.chunks.isEmpty();
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // Framing headers are added only when the script did not set them, so a script's own value
    // wins.
    if (chunked && !hasHeader(reply.headers, "Transfer-Encoding"))
        head += "Transfer-Encoding: chunked\r\n";
    if (!chunked && !hasHeader(reply.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // Announces the close that finish() then performs.
    if (close_)
        head += "Connection: close\r\n";
    socket_->write(head + "\r\n");
    if (reply.drop == StubReply::Drop::AfterHeaders) {
        socket_->disconnectFromHost();
        return;
    }
    // A HEAD reply keeps its Content-Length but carries no body.
    if (head_) {
        finish();
    } else if (chunked) {
        sendChunks(reply, 0);
    } else {
        socket_->write(reply.body);
        finish();
    }
}

void StubHttpConnection::sendChunks(const StubReply& reply, int next) {
    // After the last chunk, the terminating "0\r\n\r\n" ends the body and the exchange.
    if (next == reply.chunks.size()) {
        socket_->write("0\r\n\r\n");
        finish();
        return;
    }
    const QByteArray& chunk = reply.chunks.at(next);
    if (!chunk.isEmpty()) // a zero-size chunk would end the body
        socket_->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    // Each chunk follows the previous one after chunkPauseMs. The copied reply and the index
    // travel with each timer.
    QTimer::singleShot(reply.chunkPauseMs, this,
                       [this, reply, next] { sendChunks(reply, next + 1); });
}

void StubHttpConnection::finish() {
    // Cleared before the next request can be taken.
    busy_ = false;
    if (close_) {
        socket_->disconnectFromHost();
        return;
    }
    if (!buffer_.isEmpty())
        QTimer::singleShot(0, this, &StubHttpConnection::readRequests);
}
