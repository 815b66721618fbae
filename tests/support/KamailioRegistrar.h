// SPDX-License-Identifier: GPL-3.0-or-later
// kamailio as a registrar of another make (tests/sip/kamailio/registrar.cfg.in), on a free
// loopback port in a directory of its own, with the digest password in its environment.
// Its log stays in that directory. Test thread.
#pragma once

#include "support/PeerProcess.h"

#include <memory>

class KamailioRegistrar {
public:
    explicit KamailioRegistrar(const QString& digestPassword);

    bool start(); // false when it did not bind its port in time
    quint16 port() const { return port_; }
    QString address() const { return "127.0.0.1:" + QString::number(port_); }
    // Its "binding user=... expires=... quser=... cseq=..." log lines, in order, each once: a
    // retransmitted REGISTER (a slow answer) is saved again and logs the same line.
    QStringList bindingLines() const;
    int stop() { return process_.stop(); }

private:
    quint16 port_;
    PeerProcess process_;
};
