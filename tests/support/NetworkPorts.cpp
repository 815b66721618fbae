// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NetworkPorts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtEndian>
#include <cstring>

namespace {

// /proc/net prints each 32-bit word of an address as a host-order number.
QHostAddress procAddress(const QByteArray& hex) {
    if (hex.size() == 8)
        return QHostAddress(qFromBigEndian(hex.toUInt(nullptr, 16)));
    Q_IPV6ADDR bytes{};
    for (int word = 0; word < 4; ++word) {
        const quint32 value = hex.mid(word * 8, 8).toUInt(nullptr, 16);
        std::memcpy(&bytes[word * 4], &value, sizeof value); // back to memory order
    }
    return QHostAddress(bytes);
}

bool covers(const QHostAddress& listener, const QHostAddress& wanted) {
    if (listener == QHostAddress::AnyIPv4 || listener == QHostAddress::AnyIPv6)
        return true;
    bool mapped = false;
    const quint32 ipv4 = listener.toIPv4Address(&mapped);
    return listener.isEqual(wanted) || (mapped && QHostAddress(ipv4).isEqual(wanted));
}

bool listedIn(const QString& table, const QHostAddress& address, quint16 port, bool tcp) {
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.readLine(); // column titles
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 4)
            continue;
        const QList<QByteArray> local = fields.at(1).split(':');
        if (local.size() != 2 || local.at(1).toUInt(nullptr, 16) != port)
            continue;
        const bool listening = tcp ? fields.at(3) == "0A" : true; // 0A: TCP LISTEN
        if (listening && covers(procAddress(local.at(0)), address))
            return true;
    }
    return false;
}

// The kernel hands ports from this range to every socket that connects or binds to 0, so a
// port learnt that way and released can be taken by another test's client before the peer
// binds it. Peers get ports from below it instead.
quint16 ephemeralLow() {
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!file.open(QIODevice::ReadOnly))
        return 32768;
    const quint16 low = quint16(file.readAll().simplified().split(' ').value(0).toUInt());
    return low != 0 ? low : 32768;
}

// Binds `port` (0: the kernel's pick) and lets it go again; the port bound, or 0.
quint16 bindAndRelease(const QHostAddress& address, quint16 port, Transport transport) {
    if (transport == Transport::Tcp) {
        QTcpServer server;
        return server.listen(address, port) ? server.serverPort() : 0;
    }
    QUdpSocket socket;
    return socket.bind(address, port) ? socket.localPort() : 0;
}

} // namespace

quint16 freePort(const QHostAddress& address, Transport transport) {
    constexpr quint16 kFirst = 10000;
    constexpr int kTries = 200;
    const quint16 limit = ephemeralLow();
    if (limit > kFirst + 1000) {
        for (int i = 0; i < kTries; ++i) {
            const auto port = quint16(QRandomGenerator::global()->bounded(kFirst, limit));
            if (bindAndRelease(address, port, transport) != 0)
                return port;
        }
    }
    return bindAndRelease(address, 0, transport); // no room below the kernel's range
}

bool isListening(const QHostAddress& address, quint16 port, Transport transport) {
    const bool tcp = transport == Transport::Tcp;
    const QString base = QStringLiteral("/proc/net/") + (tcp ? "tcp" : "udp");
    return listedIn(base, address, port, tcp) || listedIn(base + "6", address, port, tcp);
}
