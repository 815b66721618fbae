// SPDX-License-Identifier: GPL-3.0-or-later
// A loopback HTTP server whose reply body never ends (or ends only after a long time), for
// tests and benchmarks of reply caps and time limits: it counts what it managed to send and
// notices when the client closes. It serves one connection at a time on a thread of its own.
// Thread-safe.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <atomic>
#include <thread>

class StreamingHttpServer {
public:
    enum class Behaviour {
        ChunkedFast,  // "Transfer-Encoding: chunked", 64 KiB chunks without pause
        UnframedFast, // neither length nor chunks: bytes until the connection closes
        LengthFast,   // "Content-Length" of 1 GiB, sent without pause
        Steady,       // chunked, 1 KiB every `pauseMs`
        Drip,         // chunked, one byte every `pauseMs`
        GzipBomb,     // "Content-Encoding: gzip", 1 MiB that inflates to 1 GiB, then silence
    };

    explicit StreamingHttpServer(Behaviour behaviour, int pauseMs = 0);
    ~StreamingHttpServer(); // stops
    StreamingHttpServer(const StreamingHttpServer&) = delete;
    StreamingHttpServer& operator=(const StreamingHttpServer&) = delete;

    bool start(); // listens on 127.0.0.1 and a free port; false when it cannot
    void stop();  // the open connection closes

    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString& path = QStringLiteral("/")) const;
    qint64 bytesSent() const { return sent_; }    // headers and body, every connection
    int connections() const { return accepted_; } // accepted so far
    bool clientClosed() const { return closed_; } // the last connection was closed by the client
    // The kernel's send buffer of a connection: what may be sent but not yet taken.
    qint64 sendBufferBytes() const { return sendBuffer_; }
    // Blocks the calling thread, as a busy client would be, until the client has taken nothing
    // for `quietMs` since the first byte went out (true), or more than `ceiling` bytes went out
    // or `timeoutMs` passed (false).
    bool waitForStall(qint64 ceiling, int quietMs = 300, int timeoutMs = 3000) const;
    // The largest receive buffer the kernel grants a TCP socket (its third "tcp_rmem" value).
    static qint64 largestReceiveBuffer();
    // The most that can have gone out to a client that holds at most `clientBytes`: what it
    // holds, plus what the kernel's send and receive buffers hold on the way.
    qint64 mostSentTo(qint64 clientBytes) const {
        return clientBytes + sendBufferBytes() + largestReceiveBuffer();
    }

private:
    void serve();
    void stream(int connection);

    const Behaviour behaviour_;
    const int pauseMs_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<int> accepted_{0};
    std::atomic<bool> closed_{false};
    std::atomic<qint64> sendBuffer_{0};
    QByteArray bomb_; // the gzip bomb's body, made before the first connection
};
