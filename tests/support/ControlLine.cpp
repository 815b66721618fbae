// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ControlLine.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>

// Connects, writes the command as one compact JSON line, then waits for a whole line. Each wait
// gets the full `timeoutMs` again, so the total time can exceed it.
QJsonObject sendControlLine(quint16 port, const QJsonObject& command, int timeoutMs) {
    const auto failed = [](const QString& why) {
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
    };
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return failed(QStringLiteral("no connection to the control port: ") + socket.errorString());
    socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    // A reply can arrive in pieces, so waiting repeats until a newline is buffered; only the first
    // line is read.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return failed(QStringLiteral("no reply line: ") + socket.errorString());
    }
    const QJsonDocument reply = QJsonDocument::fromJson(socket.readLine());
    // Text that does not parse, or JSON that is not an object, counts as a failure.
    return reply.isObject() ? reply.object() : failed(QStringLiteral("the reply is not JSON"));
}
