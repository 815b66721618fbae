// SPDX-License-Identifier: GPL-3.0-or-later
// StubHttpServer's listening socket and connections; lives on the server's own thread.
#pragma once

#include <QObject>
#include <memory>

class QTcpServer;
class StubHttpScript;

class StubHttpWorker : public QObject {
    Q_OBJECT
public:
    StubHttpWorker(std::shared_ptr<StubHttpScript> script, bool tls);
    ~StubHttpWorker() override;

    quint16 listen(); // on 127.0.0.1, a free port; 0 on failure

private:
    void acceptPending();
    std::shared_ptr<StubHttpScript> script_;
    bool tls_;
    QTcpServer* server_ = nullptr; // child
};
