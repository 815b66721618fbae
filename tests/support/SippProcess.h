// SPDX-License-Identifier: GPL-3.0-or-later
// SIPp (a real SIP peer) for one test, in a temporary directory of its own, on loopback:
// started with -nostdin -m N -timeout S -timeout_error -trace_err -trace_msg and awaited until
// its UDP port is bound. When the test fails, the tails of its logs are printed. Test thread.
#pragma once

#include "support/PeerProcess.h"

#include <QStringList>
#include <utility>

class SippProcess {
public:
    struct Options {
        QString scenario; // a file (-sf), or a built-in name such as "uas" (-sn)
        QString remote;   // "HOST:PORT" to send to; empty for a server
        QString localIp = QStringLiteral("127.0.0.1");
        quint16 localPort = 0; // 0: a free port
        int calls = 1;
        int timeoutSeconds = 20;
        QStringList extra; // more arguments: -key name value, -au, -ap, ...
        // Placeholders "@NAME@" that SIPp must read before it expands keys (status codes,
        // regular expressions, whole lines), written into a copy of the scenario.
        QList<std::pair<QString, QString>> fills = {};
    };

    explicit SippProcess(Options options);
    ~SippProcess(); // stops it; prints the logs' tails when the test has failed

    bool start(); // false when it did not bind its port in time
    quint16 port() const { return port_; }
    QString address() const { return options_.localIp + ':' + QString::number(port_); }
    // Its exit code: 0 every call succeeded, 1 some failed, 99 none processed, 255 fatal,
    // 254 bind error; -1 when it had to be killed after `timeoutMs`.
    int wait(int timeoutMs = 60000);
    void printLogTails() const;

    // tests/sip/scenarios/<name> in the source tree.
    static QString scenarioPath(const QString& name);

private:
    static QStringList arguments(const Options& options, quint16 port);
    bool writeFilledScenario() const;

    Options options_;
    quint16 port_;
    PeerProcess process_;
};
