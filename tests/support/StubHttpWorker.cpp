// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StubHttpWorker.h"

#include "support/StubHttpConnection.h"
#include "support/StubHttpServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The server side of the test certificate, made in the build tree beside the CA.
QSslConfiguration serverTlsConfiguration() {
    const QString dir = QStringLiteral(DK_TEST_TLS_DIR);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(
        QSslCertificate::fromPath(dir + QStringLiteral("/server.pem")));
    configuration.setPrivateKey(QSslKey(readFile(dir + QStringLiteral("/server.key")), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    return configuration;
}

} // namespace

StubHttpWorker::StubHttpWorker(std::shared_ptr<StubHttpScript> script, bool tls)
    : script_(std::move(script)), tls_(tls) {}

StubHttpWorker::~StubHttpWorker() = default;

quint16 StubHttpWorker::listen() {
    if (tls_) {
        auto* server = new QSslServer(this);
        const QSslConfiguration configuration = serverTlsConfiguration();
        if (configuration.localCertificate().isNull() || configuration.privateKey().isNull()) {
            qWarning("StubHttpServer: no test certificate in %s", DK_TEST_TLS_DIR);
            return 0;
        }
        server->setSslConfiguration(configuration);
        server_ = server;
    } else {
        server_ = new QTcpServer(this);
    }
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, &StubHttpWorker::acceptPending);
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        qWarning("StubHttpServer: cannot listen: %s", qPrintable(server_->errorString()));
        return 0;
    }
    return server_->serverPort();
}

void StubHttpWorker::acceptPending() {
    while (QTcpSocket* socket = server_->nextPendingConnection())
        new StubHttpConnection(socket, *script_, this);
}
