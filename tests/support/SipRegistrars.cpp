// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SipRegistrars.h"

#include "support/NetworkPorts.h"

#include <QJsonObject>

// Builds a peer running register-final-code.xml: `statusLine` replaces the scenario's @CODE@
// placeholder in a written copy, while `extra` reaches SIPp as the value of the key named extra
// through "-key extra <extra>".
SipRegistrars::Peer SipRegistrars::finalCode(int host, quint16 port, const QString& statusLine,
                                             const QString& extra, int calls) {
    return {host,
            port,
            QStringLiteral("register-final-code.xml"),
            {"-key", "extra", extra},
            calls,
            {{QStringLiteral("CODE"), statusLine}}};
}

bool SipRegistrars::start(const QList<Peer>& peers) {
    QList<ScramblingRelay::Map> maps;
    for (const Peer& peer : peers) {
        const quint16 port = freePort(QHostAddress::LocalHost, ::Transport::Udp);
        sipps_.push_back(std::make_unique<SippProcess>(
            SippProcess::Options{SippProcess::scenarioPath(peer.scenario),
                                 {},
                                 QStringLiteral("127.0.0.1"),
                                 port,
                                 peer.calls,
                                 30,
                                 peer.keys,
                                 peer.fills}));
        // Stops at the first SIPp that fails to start. Those already started stay in sipps_, and
        // no relay is made.
        if (!sipps_.back()->start())
            return false;
        maps.append({net_.address(peer.host, peer.port), "127.0.0.1:" + QString::number(port)});
    }
    // One relay carries every mapping, so it is built only once all SIPps are up.
    relay_ = std::make_unique<ScramblingRelay>(maps);
    return relay_->start();
}

QList<int> SipRegistrars::wait() {
    QList<int> codes;
    for (const auto& sipp : sipps_)
        codes.append(sipp->wait());
    return codes;
}

QStringList SipRegistrars::sentRequests() const {
    QStringList out;
    // Empty before start() has built the relay, and again after stop() has released it.
    if (!relay_)
        return out;
    for (const QJsonObject& line : relay_->log())
        if (line.value("dir").toString() == QLatin1String("client>peer"))
            out.append(line.value("plain").toString());
    return out;
}

QStringList SipRegistrars::sentRequestLines() const {
    QStringList out;
    for (const QString& request : sentRequests())
        out.append(request.section(QStringLiteral("\r\n"), 0, 0));
    return out;
}
