// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StubHttpServer.h"

#include "support/StubHttpScript.h"
#include "support/StubHttpWorker.h"

#include <QSslConfiguration>
#include <QTest>

StubHttpServer::StubHttpServer(Mode mode)
    : mode_(mode), script_(std::make_shared<StubHttpScript>()) {
    thread_.setObjectName(QStringLiteral("StubHttpServer"));
}

StubHttpServer::~StubHttpServer() {
    stop();
}

bool StubHttpServer::start() {
    if (worker_)
        return port_ != 0;
    worker_ = new StubHttpWorker(script_, mode_ == Mode::Tls);
    worker_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        worker_, [this] { port_ = worker_->listen(); }, Qt::BlockingQueuedConnection);
    return port_ != 0;
}

void StubHttpServer::stop() {
    if (!worker_)
        return;
    // Deleted on its own thread, with its server and every open connection.
    QMetaObject::invokeMethod(
        worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    worker_ = nullptr;
    port_ = 0;
    thread_.quit();
    thread_.wait();
}

quint16 StubHttpServer::port() const {
    return port_;
}

QUrl StubHttpServer::url(const QString& pathAndQuery) const {
    const QString scheme = mode_ == Mode::Tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(port_) + pathAndQuery);
}

void StubHttpServer::setReply(const QByteArray& method, const QString& path,
                              const StubReply& reply) {
    script_->setReply(method, path, reply);
}

QList<StubRequest> StubHttpServer::requests() const {
    return script_->requests();
}

int StubHttpServer::hits(const QString& path) const {
    return script_->hits(path);
}

bool StubHttpServer::waitForHits(const QString& path, int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return script_->hits(path) >= count; }, timeoutMs);
}

QString StubHttpServer::caCertificatePath() {
    return QStringLiteral(DK_TEST_TLS_DIR "/ca.pem");
}

bool StubHttpServer::trustTestCa() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!configuration.addCaCertificates(caCertificatePath()))
        return false;
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}
