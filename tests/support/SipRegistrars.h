// SPDX-License-Identifier: GPL-3.0-or-later
// SIPp registrars behind one scrambling relay, each standing at an address of a SipTestNet
// triple (where the stack believes a SIP server is), with their scenarios' placeholders
// filled (SippProcess::Options::fills). Test thread.
#pragma once

#include "support/ScramblingRelay.h"
#include "support/SipTestNet.h"
#include "support/SippProcess.h"

#include <memory>
#include <utility>
#include <vector>

class SipRegistrars {
public:
    struct Peer {
        int host;     // the triple's host number the relay stands on
        quint16 port; // and its port
        QString scenario;
        QStringList keys = {};
        int calls = 1;
        QList<std::pair<QString, QString>> fills = {};
    };

    // register-final-code.xml answering `statusLine` with one `extra` header line.
    static Peer finalCode(int host, quint16 port, const QString& statusLine,
                          const QString& extra = QStringLiteral("X-None: 1"), int calls = 1);

    explicit SipRegistrars(const SipTestNet& net) : net_(net) {}

    bool start(const QList<Peer>& peers);
    // Every SIPp's exit code, in start order.
    QList<int> wait();
    SippProcess& sipp(int index) { return *sipps_.at(std::size_t(index)); }
    // The request lines the stack sent, in order; and the plain texts of those requests.
    QStringList sentRequestLines() const;
    QStringList sentRequests() const;
    void stop() { relay_.reset(); }

private:
    const SipTestNet& net_;
    std::vector<std::unique_ptr<SippProcess>> sipps_;
    std::unique_ptr<ScramblingRelay> relay_;
};
