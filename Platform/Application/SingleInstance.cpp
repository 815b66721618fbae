// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Application/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

// Lets one dialer process own a local socket name, and lets later launches hand it a request.
// listen() takes the name only if no live server answers. sendToRunning() writes one line, either
// "raise" or "open " plus an encoded URL, and then disconnects. On the listening side, readMessage
// accepts one line of up to kMaxMessageBytes per connection and emits raiseRequested, or
// urlReceived for a valid URL whose scheme is in schemes_. Each accepted socket deletes itself
// when it disconnects.
Q_LOGGING_CATEGORY(lcInstance, "dkvoip.instance")

namespace platform {

namespace {

const QByteArray kOpen = "open ";
const QByteArray kRaise = "raise";

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
    // UserAccessOption restricts the socket to the user who runs this process.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readMessage(socket); });
        }
    });
}

QString SingleInstance::defaultName() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/dkvoip-instance");
}

bool SingleInstance::listen() {
    // A running dialer answers on the name. (An owner-only server is made under a temporary
    // name and moved into place, so listen() alone would silently take the name over.)
    QLocalSocket probe;
    probe.connectToServer(name_);
    // Any server that accepts within one second counts as a running instance.
    if (probe.waitForConnected(1000))
        return false;
    QLocalServer::removeServer(name_); // a socket left by a dead one
    if (server_.listen(name_))
        return true;
    qCWarning(lcInstance).noquote() << "cannot listen on" << name_ << ":" << server_.errorString();
    return false;
}

bool SingleInstance::sendToRunning(const QString& name, const QUrl& url, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // An empty URL only asks for the window to be raised. The URL is sent encoded, so the message
    // stays on one line.
    const QByteArray message = (url.isEmpty() ? kRaise : kOpen + url.toEncoded()) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The disconnect may finish at once; waiting is needed only while the socket is still closing.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::readMessage(QLocalSocket* socket) {
    // A partial line waits for more data. Beyond kMaxMessageBytes with no newline yet, the
    // connection is dropped.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessageBytes) {
            qCInfo(lcInstance) << "message over 4 KiB ignored";
            socket->abort();
        }
        return;
    }
    // Reading one byte past the limit separates a message of full length from a longer one: a line
    // that does not end in '\n' here is over the limit.
    QByteArray line = socket->readLine(kMaxMessageBytes + 1);
    // One message per connection: the socket is closed after the first line, whatever the line
    // holds.
    socket->disconnectFromServer();
    if (!line.endsWith('\n')) {
        qCInfo(lcInstance) << "message over 4 KiB ignored";
        return;
    }
    line = line.trimmed();
    if (line == kRaise) {
        emit raiseRequested();
        return;
    }
    if (!line.startsWith(kOpen)) {
        qCInfo(lcInstance) << "unknown message ignored";
        return;
    }
    // StrictMode rejects malformed encoding instead of correcting it.
    const QUrl url = QUrl::fromEncoded(line.mid(kOpen.size()), QUrl::StrictMode);
    if (!url.isValid() || !schemes_.contains(url.scheme(), Qt::CaseInsensitive)) {
        // At most 32 characters of the scheme are logged.
        qCInfo(lcInstance).noquote() << "address of scheme" << url.scheme().left(32) << "ignored";
        return;
    }
    emit urlReceived(url);
}

} // namespace platform
