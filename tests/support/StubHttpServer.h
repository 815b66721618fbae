// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP/1.1 server on 127.0.0.1 and a free port, plain or TLS, for tests of HTTP clients. It
// runs on a thread of its own, so blocking clients on the test's thread can use it. Replies are
// scripted per method and path; every request is recorded. Thread-safe.
#pragma once

#include "support/StubHttpTypes.h"

#include <QThread>
#include <QUrl>
#include <memory>

class StubHttpWorker;
class StubHttpScript;

class StubHttpServer {
public:
    enum class Mode { Plain, Tls };

    explicit StubHttpServer(Mode mode = Mode::Plain);
    ~StubHttpServer(); // stops
    StubHttpServer(const StubHttpServer&) = delete;
    StubHttpServer& operator=(const StubHttpServer&) = delete;

    bool start(); // false when it cannot listen (the reason is logged)
    void stop();  // every connection closes, held ones included

    quint16 port() const;
    // "http://127.0.0.1:<port>" (or https) followed by `pathAndQuery`.
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    // The reply for `method` ("*": any method) and `path` (without the query). Unscripted
    // requests get 404.
    void setReply(const QByteArray& method, const QString& path, const StubReply& reply);

    QList<StubRequest> requests() const;
    int hits(const QString& path) const;
    // Waits, processing this thread's events, until `path` was requested `count` times.
    bool waitForHits(const QString& path, int count, int timeoutMs = 5000) const;

    // The CA that signed the TLS mode's certificate for 127.0.0.1 (made in the build tree).
    static QString caCertificatePath();
    // Adds that CA to this process's default SSL configuration; never ignore errors instead.
    static bool trustTestCa();

private:
    Mode mode_;
    std::shared_ptr<StubHttpScript> script_;
    QThread thread_;
    StubHttpWorker* worker_ = nullptr; // lives on thread_
    quint16 port_ = 0;
};
