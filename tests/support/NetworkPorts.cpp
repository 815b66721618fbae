// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NetworkPorts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtEndian>
#include <cstring>
#include <memory>
#include <vector>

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

constexpr int kTries = 200;

// A random port from 10000 up to the kernel's ephemeral range, leaving room for `span` ports
// from it; 0 when that range is too small to pick from.
quint16 randomPortBelowEphemeral(int span = 1) {
    constexpr quint16 kFirst = 10000;
    const int limit = int(ephemeralLow()) - span + 1;
    if (limit <= kFirst + 1000)
        return 0;
    return quint16(QRandomGenerator::global()->bounded(int(kFirst), limit));
}

} // namespace

quint16 freePort(const QHostAddress& address, Transport transport) {
    for (int i = 0; i < kTries; ++i) {
        const quint16 port = randomPortBelowEphemeral();
        if (port == 0)
            break;
        if (bindAndRelease(address, port, transport) != 0)
            return port;
    }
    return bindAndRelease(address, 0, transport); // no room below the kernel's range
}

quint16 freePortRun(const QHostAddress& address, int count) {
    for (int i = 0; i < kTries; ++i) {
        const auto base = quint16(randomPortBelowEphemeral(count) & ~1);
        if (base == 0)
            return 0;
        std::vector<std::unique_ptr<QUdpSocket>> held; // all bound at once, then released
        while (int(held.size()) < count) {
            auto socket = std::make_unique<QUdpSocket>();
            if (!socket->bind(address, quint16(base + held.size())))
                break;
            held.push_back(std::move(socket));
        }
        if (int(held.size()) == count)
            return base;
    }
    return 0;
}

bool isListening(const QHostAddress& address, quint16 port, Transport transport) {
    const bool tcp = transport == Transport::Tcp;
    const QString base = QStringLiteral("/proc/net/") + (tcp ? "tcp" : "udp");
    return listedIn(base, address, port, tcp) || listedIn(base + "6", address, port, tcp);
}
