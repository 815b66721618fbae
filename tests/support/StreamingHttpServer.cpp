// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StreamingHttpServer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The poll timeout for every wait, which bounds how long the thread takes to notice stopping_.
constexpr int kPollMs = 20;
constexpr int kFastChunk = 64 * 1024;
constexpr int kSteadyChunk = 1024;
// The send buffer requested per connection. What the kernel actually grants is recorded in
// sendBuffer_.
constexpr int kSendBuffer = 64 * 1024;

QByteArray chunk(qsizetype size) {
    // One chunk of chunked encoding made of `size` letters: chunk(1024) is "400\r\n", then 1024
    // 'a's, then "\r\n".
    return QByteArray::number(size, 16) + "\r\n" + QByteArray(size, 'a') + "\r\n";
}

// A gzip member of 1 GiB of zeros: about 1 MiB on the wire.
QByteArray gzipBomb() {
    constexpr int kInflatedMiB = 1024;
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of the zlib wrapper.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char piece[64 * 1024];
    // 1024 rounds of 1 MiB of zeros give the 1 GiB. Only the last round passes Z_FINISH, so the
    // stream closes with its trailer.
    for (int i = 0; i < kInflatedMiB; ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
        stream.avail_in = uInt(zeros.size());
        const int flush = i + 1 == kInflatedMiB ? Z_FINISH : Z_NO_FLUSH;
        // Drains deflate into 64 KiB pieces until a call leaves room in the piece, meaning it has
        // no more output for now.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(piece);
            stream.avail_out = sizeof piece;
            deflate(&stream, flush);
            out.append(piece, qsizetype(sizeof piece - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

StreamingHttpServer::StreamingHttpServer(Behaviour behaviour, int pauseMs)
    : behaviour_(behaviour), pauseMs_(pauseMs) {}

StreamingHttpServer::~StreamingHttpServer() {
    stop();
}

bool StreamingHttpServer::start() {
    // Non-blocking, so accept4 after poll does not block the serving thread.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 in the zeroed address lets the kernel choose one, and getsockname then reads the
    // chosen port back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    if (behaviour_ == Behaviour::GzipBomb)
        bomb_ = gzipBomb();
    thread_ = std::thread([this] { serve(); });
    return true;
}

void StreamingHttpServer::stop() {
    // serve() and stream() check stopping_ at each wait, so join returns after about kPollMs, or
    // after up to pauseMs_ while a Steady or Drip pause is running.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

QUrl StreamingHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

qint64 StreamingHttpServer::largestReceiveBuffer() {
    QFile file(QStringLiteral("/proc/sys/net/ipv4/tcp_rmem"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> values = file.readAll().simplified().split(' ');
    // tcp_rmem holds min, default and max, e.g. "4096 131072 6291456" gives 6291456. Any other
    // shape gives 0.
    return values.size() == 3 ? values[2].toLongLong() : 0;
}

bool StreamingHttpServer::waitForStall(qint64 ceiling, int quietMs, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    qint64 seen = -1;
    QDeadlineTimer quiet(quietMs);
    while (!deadline.hasExpired()) {
        const qint64 now = sent_;
        if (now > ceiling)
            return false;
        // The quiet clock restarts at every change and while nothing has been sent yet, so a stall
        // is measured only after the first byte: with quietMs 300, sent_ staying unchanged for 300
        // ms returns true.
        if (now != seen || now == 0) {
            seen = now;
            quiet.setRemainingTime(quietMs);
        } else if (quiet.hasExpired()) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

void StreamingHttpServer::serve() {
    // Serves one connection at a time: the next is accepted only after stream() returns.
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ++accepted_;
        // Reset for each connection, so clientClosed() describes the most recent one.
        closed_ = false;
        ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
        int granted = 0;
        socklen_t size = sizeof granted;
        ::getsockopt(connection, SOL_SOCKET, SO_SNDBUF, &granted, &size);
        sendBuffer_ = granted;
        stream(connection);
        ::close(connection);
    }
}

void StreamingHttpServer::stream(int connection) {
    // The request: read up to its blank line; its content matters not.
    QByteArray request;
    // A peer that closes before sending the blank line is recorded as a client close.
    while (!stopping_ && !request.contains("\r\n\r\n")) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kPollMs) <= 0)
            continue;
        char bytes[4096];
        const ssize_t got = ::recv(connection, bytes, sizeof bytes, 0);
        if (got <= 0) {
            closed_ = true;
            return;
        }
        request.append(bytes, got);
    }
    QByteArray pending = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n";
    switch (behaviour_) {
    case Behaviour::UnframedFast:
        pending += "Connection: close\r\n\r\n";
        break;
    case Behaviour::LengthFast:
        pending += "Content-Length: 1073741824\r\n\r\n";
        break;
    case Behaviour::GzipBomb: {
        pending += "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(bomb_.size()) +
                   "\r\n\r\n" + bomb_;
        break;
    }
    default:
        pending += "Transfer-Encoding: chunked\r\n\r\n";
    }
    // Only ChunkedFast, Steady and Drip frame the body in chunks.
    const bool chunked = behaviour_ != Behaviour::UnframedFast &&
                         behaviour_ != Behaviour::LengthFast && behaviour_ != Behaviour::GzipBomb;
    const bool paused = behaviour_ == Behaviour::Steady || behaviour_ == Behaviour::Drip ||
                        behaviour_ == Behaviour::GzipBomb;
    // Drip sends chunk(1), Steady chunk(1024) and ChunkedFast chunk(65536). UnframedFast and
    // LengthFast send 64 KiB of raw 'a'.
    const QByteArray piece = behaviour_ == Behaviour::Drip     ? chunk(1)
                             : behaviour_ == Behaviour::Steady ? chunk(kSteadyChunk)
                             : chunked                         ? chunk(kFastChunk)
                                                               : QByteArray(kFastChunk, 'a');
    while (!stopping_) {
        if (pending.isEmpty()) {
            if (paused) {
                // Waits out the pause, noticing a close meanwhile.
                pollfd watched{connection, POLLIN, 0};
                // During the pause, a readable event means the client sent bytes or closed. A read
                // of 0 or an error counts as closed, and any other byte is discarded.
                if (::poll(&watched, 1, behaviour_ == Behaviour::GzipBomb ? kPollMs : pauseMs_) >
                    0) {
                    char byte;
                    if (::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0) {
                        closed_ = true;
                        return;
                    }
                }
            }
            // GzipBomb is never refilled: after its body, only the close watch above keeps
            // running.
            if (behaviour_ != Behaviour::GzipBomb)
                pending = piece;
        }
        // Reached only by GzipBomb once its whole body is out.
        if (pending.isEmpty())
            continue;
        pollfd writable{connection, POLLOUT, 0};
        if (::poll(&writable, 1, kPollMs) <= 0)
            continue;
        // An error or hang-up on the socket ends this connection as closed by the client.
        if (writable.revents & (POLLERR | POLLHUP)) {
            closed_ = true;
            return;
        }
        const ssize_t put =
            ::send(connection, pending.constData(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0) {
            // A full send buffer or an interrupted call is retried on the next turn of the loop.
            if (errno == EAGAIN || errno == EINTR)
                continue;
            closed_ = true;
            return;
        }
        // Headers and body both count, summed over every connection.
        sent_ += put;
        pending.remove(0, put);
    }
}
