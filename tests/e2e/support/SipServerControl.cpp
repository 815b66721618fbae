// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/support/SipServerControl.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>

namespace {

constexpr int kTimeoutMs = 5000;

QJsonObject failure(const QString& why) {
    return {{"ok", false}, {"error", why}};
}

} // namespace

QJsonObject SipServerControl::send(const QJsonObject& command) const {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port_));
    if (!socket.waitForConnected(kTimeoutMs))
        return failure("no connection to the control port: " + socket.errorString());
    socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return failure("the command was not sent: " + socket.errorString());
    QByteArray line;
    while (!line.endsWith('\n')) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(kTimeoutMs))
            return failure("no reply line: " + socket.errorString());
        line += socket.readLine();
    }
    const QJsonDocument reply = QJsonDocument::fromJson(line);
    return reply.isObject() ? reply.object() : failure("the reply is no JSON object");
}

QJsonObject SipServerControl::lastCall() const {
    const QJsonArray all = calls();
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}
