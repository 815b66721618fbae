// SPDX-License-Identifier: GPL-3.0-or-later
// One client connection of StubHttpServer: reads requests one after another (keep-alive),
// records each and sends its scripted reply. Lives on the server's thread.
#pragma once

#include "support/StubHttpTypes.h"

#include <QObject>
#include <optional>

class QTcpSocket;
class StubHttpScript;

class StubHttpConnection : public QObject {
    Q_OBJECT
public:
    StubHttpConnection(QTcpSocket* socket, StubHttpScript& script, QObject* parent);

private:
    void readRequests();
    std::optional<StubRequest> takeRequest(); // nothing while the request is incomplete
    std::optional<StubRequest> awaitBody(const StubRequest& request);
    void respond(const StubReply& reply);
    void sendChunks(const StubReply& reply, int next);
    void finish();

    QTcpSocket* socket_; // child
    StubHttpScript& script_;
    QByteArray buffer_;
    bool busy_ = false;      // a reply is under way; later requests wait in buffer_
    bool close_ = false;     // close once the current reply is out
    bool head_ = false;      // the current request is HEAD: no body
    bool continued_ = false; // "100 Continue" went out for the request being read
};
