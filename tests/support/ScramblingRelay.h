// SPDX-License-Identifier: GPL-3.0-or-later
// The scrambling relay (tools/sipscramble/relay.py) for one test: it stands where a SIP
// server would be, descrambles what the stack sends on to a plain peer (SIPp, kamailio) and
// scrambles the answers, with the repository's test key. Test thread.
#pragma once

#include "support/PeerProcess.h"

#include <QJsonObject>
#include <QList>
#include <memory>

class ScramblingRelay {
public:
    struct Map {
        QString clientSide; // "127.a.b.1:6061": where the stack sends
        QString peer;       // "127.0.0.1:<port>": the plain peer
    };

    // `client`: "HOST:PORT" of the stack, for tests where the peer speaks first.
    // `plain`: no transform (the same RC4 work on a scratch copy), for benchmark baselines.
    explicit ScramblingRelay(QList<Map> maps, QString client = {}, bool plain = false);

    bool start(); // false when it did not print its ready line in time
    // The port of the peer-facing socket of map `index` (the source the peer sees).
    quint16 peerFacingPort(int index) const { return peerPorts_.value(index); }
    // Every datagram it relayed, one JSON object each ("dir", "wire", "plain", ...).
    QList<QJsonObject> log() const;
    int stop() { return process_.stop(); }

    // The repository's made-up scrambling key and its file.
    static QString keyFilePath();
    static QByteArray testKey();
    static QString sourcePath(const QString& relative); // under the repository root

private:
    PeerProcess process_;
    QList<quint16> peerPorts_;
};
